#include "fixtures.h"
#include "formats/wavfile.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::fixtures;

namespace {

TWAVfile read(const Bytes& bytes, bool expectedResult = true) {
    TWAVfile wav;
    EXPECT_EQ(readBytes(wav, bytes), expectedResult);
    return wav;
}

TEST(TWAVfile, PlainPcmFile) {
    const Bytes file = wavFile({.dataSize = 176400, .audioBytes = 176400});
    const TWAVfile wav = read(file);
    ASSERT_TRUE(wav.Valid());
    EXPECT_EQ(wav.FormatSize(), 16u);
    EXPECT_EQ(wav.FormatID(), 1);
    EXPECT_EQ(wav.Format(), "Windows PCM");
    EXPECT_EQ(wav.ChannelNumber(), 2);
    EXPECT_EQ(wav.ChannelMode(), "Stereo");
    EXPECT_EQ(wav.SampleRate(), 44100u);
    EXPECT_EQ(wav.BytesPerSecond(), 176400u);
    EXPECT_EQ(wav.BlockAlign(), 4);
    EXPECT_EQ(wav.BitsPerSample(), 16);
    EXPECT_EQ(wav.SampleNumber(), 44100u);
    EXPECT_EQ(wav.HeaderSize(), 44u);
    EXPECT_EQ(wav.FileSize(), file.size());
    EXPECT_DOUBLE_EQ(wav.Duration(), 1.0);
}

TEST(TWAVfile, HeaderFields) {
    struct Case {
        const char* name;
        WavFields fields;
        const char* format;
        const char* channelMode;
        std::uint32_t samples;
        std::uint32_t headerSize;
        double duration;
    };
    const Case cases[] = {
        {"mono",
         {.channels = 1, .blockAlign = 2, .dataSize = 88200},
         "Windows PCM",
         "Mono",
         44100,
         44,
         1.0},
        {"six channels",
         {.channels = 6, .blockAlign = 12, .dataSize = 12000},
         "Windows PCM",
         "Multichannel",
         1000,
         44,
         1000.0 / 44100},
        {"format tag 3", {.formatTag = 3, .dataSize = 400}, "", "Stereo", 100, 44, 100.0 / 44100},
        {"MPEG Layer III",
         {.formatTag = 85, .dataSize = 400},
         "MPEG Layer III",
         "Stereo",
         100,
         44,
         100.0 / 44100},
        // Without a "data" chunk, the chunk after the format is taken for the data.
        {"list chunk after the format, no data chunk",
         {.nextChunk = "LIST", .dataSize = 26, .audioBytes = 4000},
         "Windows PCM",
         "Stereo",
         6,
         44,
         6.0 / 44100},
        {"extended format chunk",
         {.formatSize = 40, .formatTag = 0xFFFE, .dataSize = 400},
         "",
         "Stereo",
         100,
         68,
         100.0 / 44100},
        // Without a block size there is no sample count; the byte rate gives the duration.
        {"block align 0",
         {.blockAlign = 0, .dataSize = 400, .audioBytes = 17640},
         "Windows PCM",
         "Stereo",
         0,
         44,
         17640.0 / 176400},
        {"no byte rate either",
         {.blockAlign = 0, .bytesPerSecond = 0, .dataSize = 400, .audioBytes = 100},
         "Windows PCM",
         "Stereo",
         0,
         44,
         0},
        {"no sample rate", {.sampleRate = 0, .dataSize = 400}, "Windows PCM", "Stereo", 100, 44, 0},
        // The size field the header states decides where the audio ends.
        {"stated size smaller than the header",
         {.dataSize = 400, .riffSize = 20},
         "Windows PCM",
         "Stereo",
         100,
         28,
         100.0 / 44100},
        {"stated size at its largest",
         {.blockAlign = 0, .dataSize = 400, .riffSize = 0xFFFFFFFF},
         "Windows PCM",
         "Stereo",
         0,
         44,
         (4294967295.0 - 44) / 176400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TWAVfile wav = read(wavFile(c.fields));
        ASSERT_TRUE(wav.Valid());
        EXPECT_EQ(wav.Format(), c.format);
        EXPECT_EQ(wav.ChannelMode(), c.channelMode);
        EXPECT_EQ(wav.SampleNumber(), c.samples);
        EXPECT_EQ(wav.HeaderSize(), c.headerSize);
        EXPECT_DOUBLE_EQ(wav.Duration(), c.duration);
    }
}

TEST(TWAVfile, ChunksBetweenTheFormatAndTheAudio) {
    // ffmpeg writes its name in a LIST chunk before the audio; others add fact, PEAK or JUNK.
    const Bytes lavf =
        riffChunk("LIST", text("INFOISFT") + le32(14) + text("Lavf60.16.100") + zeros(1));
    const Bytes odd = riffChunk("PEAK", zeros(3)); // padded to an even length
    Bytes manyChunks;
    for (int i = 0; i < 100; ++i)
        manyChunks += riffChunk("JUNK", zeros(8));
    struct Case {
        const char* name;
        Bytes chunks;
        std::uint32_t samples;
        std::uint32_t headerSize;
    };
    const Case cases[] = {
        {"ffmpeg's LIST chunk", lavf, 44100, 44 + std::uint32_t(lavf.size())},
        {"LIST and fact", lavf + riffChunk("fact", le32(44100)), 44100,
         44 + std::uint32_t(lavf.size()) + 12},
        {"odd-sized chunk", odd, 44100, 44 + 12},
        // So many chunks are not a header: the chunk after the format is taken as before.
        {"more chunks than a header has", manyChunks, 2, 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TWAVfile wav = read(wavFile({.chunksBefore = c.chunks, .dataSize = 176400}));
        ASSERT_TRUE(wav.Valid());
        EXPECT_EQ(wav.SampleNumber(), c.samples);
        EXPECT_EQ(wav.HeaderSize(), c.headerSize);
    }
    const TWAVfile ffmpeg = read(wavFile({.chunksBefore = lavf, .dataSize = 176400}));
    EXPECT_DOUBLE_EQ(ffmpeg.Duration(), 1.0);

    // A chunk whose size runs past the end ends the walk; nothing is read beyond the file.
    Bytes truncated = wavFile({.chunksBefore = riffChunk("LIST", zeros(8)), .dataSize = 400});
    truncated[40] = truncated[41] = truncated[42] = truncated[43] = 0xFF;
    const TWAVfile cut = read(truncated);
    ASSERT_TRUE(cut.Valid());
    EXPECT_EQ(cut.SampleNumber(), 0xFFFFFFFFu / 4);
    EXPECT_EQ(cut.HeaderSize(), 44u);
}

TEST(TWAVfile, TheAudioIsWhatTheFileHolds) {
    struct Case {
        const char* name;
        WavFields fields;
        std::uint32_t samples;
        std::uint32_t headerSize;
    };
    const Case cases[] = {
        // ffmpeg writing to a pipe cannot go back to fill in the sizes.
        {"streamed",
         {.dataSize = 0xFFFFFFFF, .audioBytes = 176400, .riffSize = 0xFFFFFFFF},
         44100,
         44},
        {"cut short", {.dataSize = 176400, .audioBytes = 1000}, 250, 44},
        // An odd format chunk is followed by its pad byte.
        {"odd format chunk",
         {.formatSize = 17,
          .chunksBefore = zeros(1) + riffChunk("LIST", zeros(4)),
          .dataSize = 176400},
         44100,
         20 + 17 + 1 + 12 + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TWAVfile wav = read(wavFile(c.fields));
        ASSERT_TRUE(wav.Valid());
        EXPECT_EQ(wav.SampleNumber(), c.samples);
        EXPECT_EQ(wav.HeaderSize(), c.headerSize);
    }
}

TEST(TWAVfile, ChannelCountIsSixteenBits) {
    // The count is checked whole; only its low byte is kept.
    const TWAVfile wav = read(wavFile({.channels = 256, .dataSize = 400}));
    EXPECT_TRUE(wav.Valid());
    EXPECT_EQ(wav.ChannelNumber(), 0);
    EXPECT_EQ(wav.ChannelMode(), "Unknown");
}

TEST(TWAVfile, FormatChunkReachingTheEnd) {
    // The next chunk's size would lie at or past the end: the data size is 0.
    Bytes file = wavFile({.formatSize = 16, .dataSize = 400});
    file.resize(40);
    const TWAVfile wav = read(file);
    ASSERT_TRUE(wav.Valid());
    EXPECT_EQ(wav.SampleNumber(), 0u);
    Bytes hugeFormat = wavFile({.dataSize = 400, .audioBytes = 400});
    hugeFormat[16] = hugeFormat[17] = hugeFormat[18] = 0xFF;
    const TWAVfile huge = read(hugeFormat);
    EXPECT_EQ(huge.SampleNumber(), 0u);
    EXPECT_EQ(huge.HeaderSize(), huge.FileSize());
}

TEST(TWAVfile, NotAWavHeader) {
    struct Case {
        const char* name;
        WavFields fields;
    };
    const Case cases[] = {
        {"RIFX", {.riff = "RIFX"}},
        {"AVI ", {.wave = "AVI "}},
        {"no format chunk first", {.fmt = "LIST"}},
        {"no channels", {.channels = 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TWAVfile wav = read(wavFile(c.fields));
        EXPECT_FALSE(wav.Valid());
        EXPECT_EQ(wav.Duration(), 0);
        EXPECT_EQ(wav.SampleRate(), 0u);
    }
}

TEST(TWAVfile, ShortFilesAreReadFailures) {
    const Bytes full = wavFile({.dataSize = 400, .audioBytes = 400});
    TWAVfile wav;
    ASSERT_TRUE(readBytes(wav, full));
    ASSERT_TRUE(wav.Valid());
    // 35 bytes: no whole header. 42 bytes: the data size field is cut.
    for (const std::size_t size : {std::size_t(0), std::size_t(35), std::size_t(42)}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(readBytes(wav, Bytes(full.begin(), full.begin() + std::ptrdiff_t(size))));
        EXPECT_FALSE(wav.Valid());
        EXPECT_EQ(wav.FormatSize(), 0u);
    }
    EXPECT_FALSE(wav.ReadFromFile("/nonexistent/a.wav"));
}

} // namespace
