// How fast the MPEG header reader takes in a folder of MP3 files, beside TagLib's fast audio
// properties and beside the bare system calls for the same reads.
//
//   mpeg_readers_bench --corpus=FOLDER [benchmark options]
//
// Each iteration reads every file of the folder once; the rates are files per second. Run
// bench/mpeg-readers.sh to make the folder and get the comparison in one go.

#include "formats/bytesource.h"
#include "formats/mpegaudio.h"
#include "ratereporter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <unistd.h>
#include <vector>

namespace {

struct Read {
    std::int64_t offset;
    std::size_t length;
};

struct CorpusFile {
    std::string path;
    std::vector<Read> reads; // what TMPEGaudio reads of it, in order
};

std::vector<CorpusFile> g_corpus;

// Notes down every read the reader makes, so the bare loop can repeat exactly those.
class RecordingSource final : public qor::ByteSource {
public:
    RecordingSource(qor::ByteSource& inner, std::vector<Read>& reads)
        : m_inner(inner)
        , m_reads(reads) {}
    std::int64_t size() const override { return m_inner.size(); }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) override {
        m_reads.push_back({offset, out.size()});
        return m_inner.readAt(offset, out);
    }

private:
    qor::ByteSource& m_inner;
    std::vector<Read>& m_reads;
};

bool loadCorpus(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".mp3")
            g_corpus.push_back({entry.path().string(), {}});
    std::sort(g_corpus.begin(), g_corpus.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    int valid = 0;
    for (CorpusFile& file : g_corpus) {
        const auto source = qor::FileSource::open(file.path);
        if (!source)
            return false;
        RecordingSource recording(*source, file.reads);
        qor::TMPEGaudio mpeg;
        mpeg.Read(recording);
        valid += mpeg.Valid();
        // Warms the page cache for TagLib's reads too.
        TagLib::FileRef ref(file.path.c_str(), true, TagLib::AudioProperties::Fast);
    }
    std::size_t reads = 0;
    for (const CorpusFile& file : g_corpus)
        reads += file.reads.size();
    std::printf("corpus: %zu files, %d valid, %.1f reads per file\n", g_corpus.size(), valid,
                double(reads) / double(std::max<std::size_t>(g_corpus.size(), 1)));
    return !g_corpus.empty() && valid == int(g_corpus.size());
}

void TMPEGaudio_ReadFromFile(benchmark::State& state) {
    qor::TMPEGaudio mpeg; // one reader reused for every file, as the playlist does
    for (auto _ : state) {
        for (const CorpusFile& file : g_corpus) {
            mpeg.ReadFromFile(file.path);
            benchmark::DoNotOptimize(mpeg.Duration());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(g_corpus.size()));
}

void TagLib_FileRef_Fast(benchmark::State& state) {
    for (auto _ : state) {
        for (const CorpusFile& file : g_corpus) {
            TagLib::FileRef ref(file.path.c_str(), true, TagLib::AudioProperties::Fast);
            benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(g_corpus.size()));
}

// Open, look up the size, read the same blocks, close: the floor for any reader that reads them.
void BareReadLoop(benchmark::State& state) {
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        for (const CorpusFile& file : g_corpus) {
            const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            ::fstat(fd, &st);
            for (const Read& read : file.reads)
                benchmark::DoNotOptimize(::pread(fd, buffer.data(), read.length, read.offset));
            ::close(fd);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(g_corpus.size()));
}

BENCHMARK(TMPEGaudio_ReadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(TagLib_FileRef_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BareReadLoop)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the rates side by side.
class ComparingReporter : public RateReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double ours = rate("TMPEGaudio_ReadFromFile");
        const double taglib = rate("TagLib_FileRef_Fast");
        const double bare = rate("BareReadLoop");
        std::printf(
            "\nfiles per second (median): TMPEGaudio %.0f, TagLib Fast %.0f, bare reads %.0f\n",
            ours, taglib, bare);
        if (ours > 0 && taglib > 0 && bare > 0)
            std::printf("TMPEGaudio is %.2fx TagLib Fast (target >= 3); the bare loop is %.2fx "
                        "TMPEGaudio (target <= 1.5)\n",
                        ours / taglib, bare / ours);
    }
};

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    const char* corpus = std::getenv("QOR_BENCH_MP3_DIR");
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--corpus=", 9) == 0)
            corpus = argv[i] + 9;
        else
            args.push_back(argv[i]);
    }
    if (!corpus) {
        std::fprintf(stderr, "usage: %s --corpus=FOLDER [benchmark options]\n", argv[0]);
        return 2;
    }
    if (!loadCorpus(corpus)) {
        std::fprintf(stderr, "%s: no MP3 files, or files TMPEGaudio does not take as valid\n",
                     corpus);
        return 1;
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
