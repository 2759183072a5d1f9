// The list commands on a big playlist (a million entries of 10,000 files unless told otherwise):
// load and save its file, the eight sorts, reverse, shuffle, remove duplicates, one quick-search
// keystroke, the total time and the playing entry's lookup; and the memory an entry takes in a
// track list filled from the file.
//
//   playlist_ops_bench [--entries=N] [--distinct=M] [--write-keys=FOLDER] [benchmark options]
//
// The file is written to a folder made in the working directory, on the disk the player's
// settings would be on (a save syncs it). --write-keys writes each sort's keys, one per line, to
// FOLDER/<key>.txt, for `sort -f` to sort the same texts (bench/playlist-ops.sh does that and
// prints both).

#include "playlist/entry.h"
#include "playlist/listediting.h"
#include "playlist/playlistfile.h"
#include "playlist/quicksearch.h"
#include "playlist/tracklist.h"
#include "playlistmix.h"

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

bench::ListSize g_size;

const QList<QString>& entries() {
    static const QList<QString> all = bench::makeEntries(g_size);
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

// The bytes of a save alone, without the write and the sync.
void Encode(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(playlistfile::encode(entries()));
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

// The playing entry's row when its line is no longer in the list: every entry is looked at.
void PlayingLookup(benchmark::State& state) {
    const QString path = QStringLiteral("/home/user/Music/Artist 1/Album 1/gone.mp3");
    for (auto _ : state)
        benchmark::DoNotOptimize(entry::prefixLookup(entries(), path));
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
    state.counters["bytes_per_entry"] = double(bytes) / g_size.entries;
}

BENCHMARK(Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(Reverse)->Unit(benchmark::kMillisecond);
BENCHMARK(Shuffle)->Unit(benchmark::kMillisecond);
BENCHMARK(RemoveDuplicates)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(TotalTime)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayingLookup)->Unit(benchmark::kMillisecond);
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
    g_size = bench::takeListSize(argc, argv);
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

    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("playlist-bench-XXXXXX")));
    g_file = dir.filePath(QStringLiteral("big.qorp"));
    if (!playlistfile::save(g_file, entries()))
        return 1;
    std::printf("%d entries of %d files, file of %lld bytes in %s\n", g_size.entries,
                g_size.distinct, QFileInfo(g_file).size(), qPrintable(dir.path()));
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
