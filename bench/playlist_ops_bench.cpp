// The list commands on a playlist of 100,000 entries: load and save its file, the eight sorts,
// reverse, shuffle, remove duplicates, one quick-search keystroke and the total time; and the
// memory an entry takes in a track list.
//
//   playlist_ops_bench [--write-keys=FOLDER] [benchmark options]
//
// --write-keys writes each sort's keys, one per line, to FOLDER/<key>.txt, for `sort -f` to sort
// the same texts (bench/playlist-ops.sh does that and prints both).

#include "playlist/entry.h"
#include "playlist/listediting.h"
#include "playlist/playlistfile.h"
#include "playlist/quicksearch.h"
#include "playlist/tracklist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <malloc.h>
#include <random>

using namespace qor;

namespace {

constexpr int kEntries = 100'000;

// A collection as people have them: artists with many albums, Latin and Cyrillic names, mostly
// MP3 of a few bit rates, some OGG, WAV and streams, a few entries twice.
QList<QString> makeEntries() {
    std::mt19937 random(2026);
    const std::array<const char*, 6> bitRates = {"128", "192", "256", "320", "160", "1411"};
    const std::array<const char*, 3> rates = {"44.1", "48", "22.05"};
    QList<QString> entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const int artist = int(random() % 3000);
        const QString artistName = artist % 5 == 0 ? QStringLiteral("Исполнитель %1").arg(artist)
                                                   : QStringLiteral("Artist %1").arg(artist);
        const QString title = QStringLiteral("Song number %1 of the album").arg(i);
        const QString folder =
            QStringLiteral("/home/user/Music/%1/Album %2/").arg(artistName).arg(i % 37);
        const int kind = int(random() % 100);
        const QString time = QStringLiteral("%1:%2")
                                 .arg(random() % 12, 2, 10, QLatin1Char('0'))
                                 .arg(random() % 60, 2, 10, QLatin1Char('0'));
        if (kind < 85)
            entries.append(QStringList{
                folder + QStringLiteral("%1 - %2.mp3").arg(i % 20).arg(title), artistName, title,
                time, QString::fromLatin1(bitRates[random() % 5]),
                QString::fromLatin1(rates[random() % 3]),
                random() % 4 ? QStringLiteral("Joint Stereo") : QStringLiteral("Stereo")}
                               .join(u'|'));
        else if (kind < 93)
            entries.append(folder + QStringLiteral("%1.ogg|||00:00|||").arg(title));
        else if (kind < 97)
            entries.append(folder +
                           QStringLiteral("%1.wav|||%2|1411|44.1|Stereo").arg(title, time));
        else if (kind < 98)
            entries.append(
                QStringLiteral("http://radio%1.example:8000/live|Radio %1||00:00|128|44.1|Stereo")
                    .arg(i));
        else
            entries.append(entries.value(int(random() % std::max(1, i))));
    }
    return entries;
}

const QList<QString>& entries() {
    static const QList<QString> all = makeEntries();
    return all;
}

QString g_file;

void Load(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(playlistfile::load(g_file));
}

void Save(benchmark::State& state) {
    const QString path = QFileInfo(g_file).dir().filePath(QStringLiteral("saved.qorp"));
    for (auto _ : state)
        benchmark::DoNotOptimize(playlistfile::save(path, entries()));
}

void Sort(benchmark::State& state) {
    const auto key = listediting::SortKey(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(listediting::sorted(entries(), key));
}

void Reverse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(listediting::reversed(entries()));
}

void Shuffle(benchmark::State& state) {
    std::mt19937 random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(listediting::shuffled(entries(), random));
}

void RemoveDuplicates(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(listediting::withoutDuplicates(entries()));
}

// A keystroke that matches nothing: every entry is looked at.
void QuickSearchKeystroke(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            quicksearch::findFirst(entries(), u"zzq", quicksearch::Field::Tags));
}

void TotalTime(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(entry::totalTime(entries()));
}

// A loaded file's entries handed to a fresh track list, as a tab gets them at start.
void TrackListFromFile(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto list = std::make_unique<TrackList>();
        list->setEntries(*playlistfile::load(g_file));
        bytes = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(list->rowCount());
    }
    state.counters["bytes_per_entry"] = double(bytes) / kEntries;
}

BENCHMARK(Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Reverse)->Unit(benchmark::kMillisecond);
BENCHMARK(Shuffle)->Unit(benchmark::kMillisecond);
BENCHMARK(RemoveDuplicates)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(TotalTime)->Unit(benchmark::kMillisecond);
BENCHMARK(TrackListFromFile)->Unit(benchmark::kMillisecond);

bool writeKeys(const QString& folder) {
    const std::array<const char*, 8> names = {"artist", "title",   "duration",   "filename",
                                              "format", "bitrate", "samplerate", "channels"};
    QDir().mkpath(folder);
    for (int key = 0; key < 8; ++key) {
        QStringList keys;
        for (const QString& line : entries())
            keys.append(listediting::sortKey(line, listediting::SortKey(key)));
        QFile file(QDir(folder).filePath(QString::fromLatin1(names[std::size_t(key)]) +
                                         QStringLiteral(".txt")));
        if (!file.open(QIODevice::WriteOnly) || file.write((keys.join(u'\n') + u'\n').toUtf8()) < 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    QString keysFolder;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-keys=", 13) == 0)
            keysFolder = QString::fromLocal8Bit(argv[i] + 13);
        else
            args.push_back(argv[i]);
    }
    if (!keysFolder.isEmpty())
        return writeKeys(keysFolder) ? 0 : 1;

    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("big.qorp"));
    if (!playlistfile::save(g_file, entries()))
        return 1;
    std::printf("%d entries, file of %lld bytes\n", kEntries, QFileInfo(g_file).size());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
