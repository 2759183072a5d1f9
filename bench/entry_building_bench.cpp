// How fast a folder of MP3 files becomes playlist entries, beside TagLib reading the same tags
// and audio properties, and beside the bare reads any header reader needs.
//
//   entry_building_bench --corpus=FOLDER [benchmark options]
//   entry_building_bench --import=TREE [--runs=N] [--cold] [--warm] [--measures=...]
//
// Each iteration takes every file of the folder once; the rates are files per second. Run
// bench/entry-building.sh to make the folder and get the comparison (with Audacious) in one go.
//
// --import adds every folder of a collection's tree (bench/mp3-corpus.sh --tree) in one request,
// as the folders' own order gives them, beside TagLib on one thread and the bare reads on one
// and on eight threads, the measures interleaved in a new order each run, RUNS runs (default 5),
// medians (measures: qor, taglib, floor1, floor8; all by default). --cold drops the page cache
// (and the cached folders and inodes) before each measure, or when that is not allowed, drops
// each file's cached pages; --warm reads from the page cache; both: cold and warm runs by turns
// (warm alone by default). Bench/cold-import.sh runs both.

#include "formats/mpegaudio.h"
#include "playlist/filetags.h"
#include "playlist/trackadder.h"
#include "playlist/tracklist.h"
#include "ratereporter.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string g_folder;
std::vector<std::string> g_files;
QList<QString> g_qtFiles;

bool loadCorpus() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(g_folder, error))
        if (entry.path().extension() == ".mp3")
            g_files.push_back(entry.path().string());
    std::sort(g_files.begin(), g_files.end());
    for (const std::string& file : g_files) {
        g_qtFiles.append(QString::fromStdString(file));
        // Warms the page cache for every reader alike.
        TagLib::FileRef ref(file.c_str(), true, TagLib::AudioProperties::Fast);
    }
    std::printf("corpus: %zu files in %s\n", g_files.size(), g_folder.c_str());
    return !g_files.empty();
}

void ReadTags_Open(benchmark::State& state) {
    for (auto _ : state)
        for (const QString& file : g_qtFiles)
            benchmark::DoNotOptimize(qor::ReadTags_Open(file));
    state.SetItemsProcessed(state.iterations() * std::int64_t(g_files.size()));
}

// The whole add-folder path: listing, entries on the worker thread, batches appended to a list.
void TrackAdder_Folder(benchmark::State& state) {
    const QString folder = QString::fromStdString(g_folder);
    for (auto _ : state) {
        qor::TrackList list;
        qor::TrackAdder adder;
        QEventLoop loop;
        QObject::connect(&adder, &qor::TrackAdder::finished, &loop, &QEventLoop::quit);
        adder.add(&list, {folder});
        loop.exec();
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(g_files.size()));
}

// What an entry needs, through TagLib: title, artist and the audio properties.
void TagLib_FileRef_Fast(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& file : g_files) {
            TagLib::FileRef ref(file.c_str(), true, TagLib::AudioProperties::Fast);
            benchmark::DoNotOptimize(ref.tag()->title());
            benchmark::DoNotOptimize(ref.tag()->artist());
            benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(g_files.size()));
}

// Open, read the ID3v2 header, three blocks after the tag and the end of the file, close: the
// floor for any reader that reads what the MPEG header search reads.
void bareReads(const std::string& file) {
    constexpr std::size_t kBlock = qor::TMPEGaudio::kBlockSize;
    std::array<unsigned char, 3 * kBlock> buffer{};
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    std::array<unsigned char, 10> header{};
    benchmark::DoNotOptimize(::pread(fd, header.data(), header.size(), 0));
    const off_t tag = std::memcmp(header.data(), "ID3", 3) == 0
                          ? ((header[6] & 0x7F) << 21 | (header[7] & 0x7F) << 14 |
                             (header[8] & 0x7F) << 7 | (header[9] & 0x7F)) +
                                10
                          : 0;
    for (int block = 0; block < 3; ++block)
        benchmark::DoNotOptimize(::pread(fd, buffer.data(), kBlock, tag + off_t(block * kBlock)));
    benchmark::DoNotOptimize(
        ::pread(fd, buffer.data(), kBlock + 128, std::max<off_t>(0, st.st_size - 3586)));
    ::close(fd);
}

void BareReadFloor(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& file : g_files)
            bareReads(file);
    state.SetItemsProcessed(state.iterations() * std::int64_t(g_files.size()));
}

BENCHMARK(ReadTags_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(TrackAdder_Folder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TagLib_FileRef_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BareReadFloor)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the rates side by side.
class ComparingReporter : public RateReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double taglib = rate("TagLib_FileRef_Fast");
        const double floor = rate("BareReadFloor");
        for (const auto& [name, perSecond] : rates())
            std::printf("%-22s %9.0f files/s  %5.2fx TagLib  %5.2fx the floor's time\n",
                        name.c_str(), perSecond, taglib > 0 ? perSecond / taglib : 0.0,
                        perSecond > 0 ? floor / perSecond : 0.0);
    }
};

// --- Importing a collection: the measures run by hand, so that each can start cold ---

struct Import {
    QStringList folders;            // in the order they are added
    std::vector<std::string> files; // in the order the adder takes them
};

Import collection(const QString& tree) {
    Import import;
    QDirIterator it(tree, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList all{tree};
    while (it.hasNext())
        all << it.next();
    std::sort(all.begin(), all.end());
    for (const QString& folder : all) {
        const QStringList files = qor::TrackAdder::audioFilesIn(folder);
        if (files.isEmpty())
            continue;
        import.folders << folder;
        for (const QString& file : files)
            import.files.push_back(file.toStdString());
    }
    return import;
}

bool dropCaches(const std::vector<std::string>& files) {
    ::sync();
    if (FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w")) {
        const bool done = std::fputs("3", drop) >= 0;
        if (std::fclose(drop) == 0 && done)
            return true;
    }
    for (const std::string& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
    return false;
}

void addFolders(const QStringList& folders) {
    qor::TrackList list;
    qor::TrackAdder adder;
    QEventLoop loop;
    QObject::connect(&adder, &qor::TrackAdder::finished, &loop, &QEventLoop::quit);
    adder.add(&list, folders);
    loop.exec();
    benchmark::DoNotOptimize(list.size());
}

void tagLibReads(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        TagLib::FileRef ref(file.c_str(), true, TagLib::AudioProperties::Fast);
        if (ref.isNull())
            continue;
        benchmark::DoNotOptimize(ref.tag()->title());
        benchmark::DoNotOptimize(ref.tag()->artist());
        benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
    }
}

void bareReadsOn(const std::vector<std::string>& files, int threads) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++)
            bareReads(files[i]);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
}

// User and system time of the whole process so far, in seconds.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int runImport(const QString& tree, int runs, bool cold, bool warm, const QStringList& chosen) {
    const Import import = collection(tree);
    if (import.files.empty()) {
        std::fprintf(stderr, "no MP3 files in the folders of %s\n", qPrintable(tree));
        return 2;
    }
    const std::map<QString, std::function<void()>> all = {
        {QStringLiteral("qor"), [&] { addFolders(import.folders); }},
        {QStringLiteral("taglib"), [&] { tagLibReads(import.files); }},
        {QStringLiteral("floor1"), [&] { bareReadsOn(import.files, 1); }},
        {QStringLiteral("floor8"), [&] { bareReadsOn(import.files, 8); }},
    };
    std::vector<QString> names;
    for (const auto& [name, _] : all)
        if (chosen.isEmpty() || chosen.contains(name))
            names.push_back(name);
    std::vector<bool> modes; // true: cold
    if (cold)
        modes.push_back(true);
    if (warm)
        modes.push_back(false);
    std::printf("%s: %zu files in %lld folders, %d runs\n", qPrintable(tree), import.files.size(),
                qlonglong(import.folders.size()), runs);
    std::map<std::pair<bool, QString>, std::vector<double>> seconds;
    std::map<std::pair<bool, QString>, std::vector<double>> cpu;
    std::mt19937 shuffle(7);
    bool dropped = true;
    bool cached = false;
    for (int run = 0; run < runs; ++run) {
        // Cold and warm by turns, the measures in a new order each time.
        if (run > 0)
            std::reverse(modes.begin(), modes.end());
        for (const bool coldRun : modes) {
            if (!coldRun && !cached) {
                for (const QString& name : names)
                    all.at(name)(); // fills the page cache alike for all
            }
            std::shuffle(names.begin(), names.end(), shuffle);
            for (const QString& name : names) {
                if (coldRun)
                    dropped = dropCaches(import.files) && dropped;
                const double cpuBefore = cpuSeconds();
                QElapsedTimer clock;
                clock.start();
                all.at(name)();
                seconds[{coldRun, name}].push_back(double(clock.nsecsElapsed()) / 1e9);
                cpu[{coldRun, name}].push_back(cpuSeconds() - cpuBefore);
            }
            cached = !coldRun;
        }
    }
    if (cold && !dropped)
        std::printf("(the page cache could not be dropped: each file's pages were)\n");
    for (const auto& [key, times] : seconds)
        std::printf("result %s %s %.0f files/s  median %.3f s  (min %.3f max %.3f)  CPU %.3f s\n",
                    key.first ? "cold" : "warm", qPrintable(key.second),
                    double(import.files.size()) / median(times), median(times),
                    *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), median(cpu[key]));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    QString tree;
    int runs = 5;
    bool cold = false;
    bool warm = false;
    QStringList measures;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--corpus=", 9) == 0)
            g_folder = argv[i] + 9;
        else if (std::strncmp(argv[i], "--import=", 9) == 0)
            tree = QString::fromLocal8Bit(argv[i] + 9);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strcmp(argv[i], "--cold") == 0)
            cold = true;
        else if (std::strcmp(argv[i], "--warm") == 0)
            warm = true;
        else if (std::strncmp(argv[i], "--measures=", 11) == 0)
            measures = QString::fromLatin1(argv[i] + 11).split(u',', Qt::SkipEmptyParts);
        else
            args.push_back(argv[i]);
    }
    if (!tree.isEmpty())
        return runImport(tree, runs, cold, warm || !cold, measures);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (g_folder.empty() || !loadCorpus()) {
        std::fprintf(stderr, "usage: %s --corpus=FOLDER_OF_MP3S [benchmark options]\n", argv[0]);
        return 2;
    }
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
