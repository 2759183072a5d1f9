// How fast a folder of MP3 files becomes playlist entries, beside TagLib reading the same tags
// and audio properties, and beside the bare reads any header reader needs.
//
//   entry_building_bench --corpus=FOLDER [benchmark options]
//
// Each iteration takes every file of the folder once; the rates are files per second. Run
// bench/entry-building.sh to make the folder and get the comparison (with Audacious) in one go.

#include "formats/mpegaudio.h"
#include "playlist/filetags.h"
#include "playlist/trackadder.h"
#include "playlist/tracklist.h"
#include "ratereporter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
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
void BareReadFloor(benchmark::State& state) {
    constexpr std::size_t kBlock = qor::TMPEGaudio::kBlockSize;
    std::array<unsigned char, 3 * kBlock> buffer{};
    for (auto _ : state) {
        for (const std::string& file : g_files) {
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
                benchmark::DoNotOptimize(
                    ::pread(fd, buffer.data(), kBlock, tag + off_t(block * kBlock)));
            benchmark::DoNotOptimize(
                ::pread(fd, buffer.data(), kBlock + 128, std::max<off_t>(0, st.st_size - 3586)));
            ::close(fd);
        }
    }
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--corpus=", 9) == 0)
            g_folder = argv[i] + 9;
        else
            args.push_back(argv[i]);
    }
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
