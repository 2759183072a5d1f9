/*
 * Tests TMPEGaudio, which reads an MPEG audio file's ID3 tags, finds the first frame and reads any
 * Xing or VBRI header. From these it works out bit rate, duration, frame and sample counts,
 * validity and a guess at the encoder. Inputs are byte images from the fixtures, read through
 * readBytes; the default FrameFields describe MPEG 1 Layer III at 128 kbit/s, 44.1 kHz and joint
 * stereo, with 417-byte frames. The search cases fix a block-wise scan in which a frame counts
 * only when a second one follows it inside the same block. expectReset lists the state a reader
 * must reach after any read that finds no frame, whatever it held before.
 */
#include "fixtures.h"
#include "formats/mpegaudio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qor;
using namespace qor::fixtures;

namespace {

// Returns a copy, so each case reads into a new reader; readBytes is expected to succeed even when
// no frame is found.
TMPEGaudio read(const Bytes& bytes) {
    TMPEGaudio mpeg;
    EXPECT_TRUE(readBytes(mpeg, bytes));
    return mpeg;
}

// Pads with 0x55 rather than zeros; 0x55 is never the 0xFF sync byte, so the filler cannot be
// taken for a frame.
Bytes padTo(Bytes bytes, std::size_t size, std::uint8_t filler = 0x55) {
    bytes.resize(size, filler);
    return bytes;
}

// The default every field reports when nothing was found, the strings included.
void expectReset(const TMPEGaudio& mpeg) {
    EXPECT_FALSE(mpeg.Frame().Found);
    EXPECT_FALSE(mpeg.VBR().Found);
    EXPECT_EQ(mpeg.Version(), "MPEG ?");
    EXPECT_EQ(mpeg.Layer(), "Layer ?");
    EXPECT_EQ(mpeg.ChannelMode(), "Unknown");
    EXPECT_EQ(mpeg.Emphasis(), "Unknown");
    EXPECT_EQ(mpeg.BitRate(), 0);
    EXPECT_EQ(mpeg.SampleRate(), 0);
    EXPECT_EQ(mpeg.Duration(), 0);
    EXPECT_EQ(mpeg.Samples(), 0);
    EXPECT_EQ(mpeg.Ratio(), 0);
    EXPECT_EQ(mpeg.EncoderID(), 0);
    EXPECT_EQ(mpeg.FileLength(), 0);
    EXPECT_EQ(mpeg.MPEGStart(), 0);
    EXPECT_EQ(mpeg.MPEGEnd(), 0);
    EXPECT_TRUE(mpeg.VendorID().empty());
    EXPECT_FALSE(mpeg.ID3v2().Exists());
    EXPECT_FALSE(mpeg.ID3v1().Exists());
    EXPECT_FALSE(mpeg.Valid());
}

TEST(TMPEGaudio, ConstantBitRateFileWithTags) {
    // 1 280 000 bytes from the first frame to the ID3v1 tag: 80 s at 128 kbit/s.
    const Bytes audio = padTo(frames({}, 4), 1'280'000);
    // The 300-byte ID3v2 tag puts the first frame at 300. MPEGEnd leaves out the 128-byte ID3v1
    // tag, while FileLength counts the whole file.
    const Bytes file = id3v2Tag(300) + audio + id3v1Tag();
    const TMPEGaudio mpeg = read(file);
    ASSERT_TRUE(mpeg.Frame().Found);
    EXPECT_EQ(mpeg.Frame().Position, 300);
    EXPECT_EQ(mpeg.Frame().Size, 417);
    EXPECT_EQ(mpeg.MPEGStart(), 300);
    EXPECT_EQ(mpeg.MPEGEnd(), std::int64_t(file.size()) - 128);
    EXPECT_EQ(mpeg.FileLength(), std::int32_t(file.size()));
    EXPECT_EQ(mpeg.Version(), "MPEG 1");
    EXPECT_EQ(mpeg.Layer(), "Layer III");
    EXPECT_EQ(mpeg.ChannelMode(), "Joint Stereo");
    EXPECT_EQ(mpeg.Emphasis(), "None");
    EXPECT_EQ(mpeg.BitRate(), 128);
    EXPECT_EQ(mpeg.SampleRate(), 44100);
    EXPECT_DOUBLE_EQ(mpeg.Duration(), 80.0);
    // 1 280 000 / 417 = 3069 whole frames, so Samples is 3069 × 1152.
    EXPECT_EQ(mpeg.Frames(), 1'280'000 / 417);
    EXPECT_EQ(mpeg.Samples(), std::int64_t(1'280'000 / 417) * 1152);
    // Ratio sets the file size against the same samples as four-byte PCM plus 44 bytes, in
    // percent.
    EXPECT_DOUBLE_EQ(mpeg.Ratio(), double(file.size()) / (double(mpeg.Samples()) * 4 + 44) * 100);
    EXPECT_TRUE(mpeg.Valid());
    EXPECT_FALSE(mpeg.VBR().Found);
    EXPECT_EQ(mpeg.Encoder(), "FhG");
}

TEST(TMPEGaudio, FrameLengths) {
    struct Case {
        const char* name;
        FrameFields fields;
        int length;
        const char* version;
        const char* layer;
    };
    // Layer III: 144 × 128000 / 44100 = 417.96, cut to 417, and one byte more when padded. Layer
    // I: 12 × 448000 / 32000 = 168 four-byte slots, 672 bytes, and padding adds one slot. Layer
    // II: 144 × 384000 / 32000 = 1728. MPEG 2 and 2.5 Layer III use 72: 72 × 64000 / 22050 =
    // 208.98 gives 208, and 72 × 8000 / 8000 gives 72.
    const Case cases[] = {
        {"MPEG 1 III 128k 44.1k", {}, 417, "MPEG 1", "Layer III"},
        {"MPEG 1 III 128k 44.1k padded", {.padding = true}, 418, "MPEG 1", "Layer III"},
        {"MPEG 1 I 448k 32k",
         {.layer = 3, .bitRateID = 14, .sampleRateID = 2},
         672,
         "MPEG 1",
         "Layer I"},
        {"MPEG 1 I padded by four",
         {.layer = 3, .bitRateID = 14, .sampleRateID = 2, .padding = true},
         676,
         "MPEG 1",
         "Layer I"},
        {"MPEG 1 II 384k 32k",
         {.layer = 2, .bitRateID = 14, .sampleRateID = 2},
         1728,
         "MPEG 1",
         "Layer II"},
        {"MPEG 2 III 64k 22.05k", {.version = 2, .bitRateID = 8}, 208, "MPEG 2", "Layer III"},
        {"MPEG 2.5 III 8k 8k",
         {.version = 0, .bitRateID = 1, .sampleRateID = 2},
         72,
         "MPEG 2.5",
         "Layer III"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(frameLength(c.fields), c.length); // the fixture agrees with the expectation
        const TMPEGaudio mpeg = read(frames(c.fields, 3));
        ASSERT_TRUE(mpeg.Frame().Found);
        EXPECT_EQ(mpeg.Frame().Size, c.length);
        EXPECT_EQ(mpeg.Version(), c.version);
        EXPECT_EQ(mpeg.Layer(), c.layer);
    }
}

TEST(TMPEGaudio, WhereTheFirstFrameIsFound) {
    const FrameFields cbr;
    const FrameFields bigFrames{.layer = 2, .bitRateID = 14, .sampleRateID = 2}; // 1728 bytes
    // A frame at 100 whose partner would sit at 517, among the zeros, so the search must reject it
    // and go on to the frames at 1000.
    Bytes lone = zeros(100) + frames(cbr, 1);
    lone.resize(1000, 0);
    struct Case {
        const char* name;
        Bytes file;
        std::int64_t start;
    };
    // Per these expectations, the first block's search covers positions 0 to 1729 and the next
    // block begins at 3458. Frames at 1730 + k × 417 first reach it at k = 5, which is 3815, since
    // k = 4 gives 3398. With 1728-byte frames from 1729, the frame at 8641 is the first whose
    // partner, at 10369, lies in the same block. Block offsets count from the end of the ID3v2
    // tag.
    const Case cases[] = {
        {"at the last searched position", zeros(1729) + frames(cbr, 8), 1729},
        // Not found in the first block: the search goes on in the second, at the next frame.
        {"past the searched half of a block", zeros(1730) + frames(cbr, 20), 1730 + 5 * 417},
        {"lone header whose partner fails", lone + frames(cbr, 3), 1000},
        // Each frame's partner would end past the block, until the third block.
        {"partner outside the block", zeros(1729) + frames(bigFrames, 6), 1729 + 4 * 1728},
        {"second block after an ID3v2 tag", id3v2Tag(1000) + zeros(1730) + frames(cbr, 20),
         1000 + 1730 + 5 * 417},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMPEGaudio mpeg = read(c.file);
        ASSERT_TRUE(mpeg.Frame().Found);
        EXPECT_EQ(mpeg.MPEGStart(), c.start);
        EXPECT_EQ(mpeg.Frame().Position, c.start);
    }
}

TEST(TMPEGaudio, NoFrameLeavesAResetReader) {
    const FrameFields cbr;
    const auto header = frameHeader(cbr);
    // Every frame's second header byte is overwritten, so no frame in these bytes can pass.
    Bytes reservedVersion = frames(cbr, 4);
    for (std::size_t at = 0; at < reservedVersion.size(); at += 417)
        reservedVersion[at + 1] = 0xEB; // version 1 (reserved)
    struct Case {
        const char* name;
        Bytes file;
    };
    // The header plus four zeros makes eight bytes, under the ten an ID3v2 header needs. The lone
    // header has no partner, and the two tags enclose only zeros.
    const Case cases[] = {
        {"zeros", zeros(10000)},
        {"empty", {}},
        {"shorter than an ID3v2 header", Bytes(header.begin(), header.end()) + zeros(4)},
        {"only a lone header", Bytes(header.begin(), header.end()) + zeros(2000)},
        {"reserved version", reservedVersion},
        {"ID3v2 tag and ID3v1 tag around nothing", id3v2Tag(100) + zeros(5000) + id3v1Tag()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectReset(read(c.file));
    }
}

// A reader that found a valid stream must return to the reset state when the next read finds none.
TEST(TMPEGaudio, EachReadStartsAfresh) {
    TMPEGaudio mpeg;
    ASSERT_TRUE(readBytes(mpeg, padTo(frames({}, 4), 100'000)));
    ASSERT_TRUE(mpeg.Valid());
    ASSERT_TRUE(readBytes(mpeg, zeros(5000)));
    expectReset(mpeg);
}

TEST(TMPEGaudio, XingHeader) {
    const FrameFields cbr;
    // 1000 frames of 417 bytes: 1000 × 1152 / 44100 s.
    const TMPEGaudio mpeg =
        read(xingFrame(cbr, 36, 1000, 417'000, 78, "LAME3.97") + frames(cbr, 3));
    ASSERT_TRUE(mpeg.VBR().Found);
    EXPECT_EQ(mpeg.VBR().ID, "Xing");
    EXPECT_EQ(mpeg.VBR().Frames, 1000);
    EXPECT_EQ(mpeg.VBR().Bytes, 417'000);
    EXPECT_EQ(mpeg.VBR().Scale, 78);
    EXPECT_EQ(mpeg.VBR().VendorID, "LAME3.97");
    EXPECT_TRUE(mpeg.Frame().Xing);
    EXPECT_EQ(mpeg.BitRate(), 128); // 417 × 44100 / 144 / 1000 = 127.7
    EXPECT_DOUBLE_EQ(mpeg.Duration(), 1000.0 * 1152 / 44100);
    // Frames and Samples come from the Xing count, not from the byte length.
    EXPECT_EQ(mpeg.Frames(), 1000);
    EXPECT_EQ(mpeg.Samples(), 1'152'000);
    EXPECT_TRUE(mpeg.Valid());
    EXPECT_EQ(mpeg.EncoderID(), 3);
    EXPECT_EQ(mpeg.Encoder(), "LAME 3.97");
}

TEST(TMPEGaudio, XingWithoutFramesFallsBackToConstantBitRate) {
    const FrameFields cbr;
    // With a frame count of zero, the bit rate comes from the frame header and the duration from
    // the audio bytes: 83 400 × 8 / 128 000 = 0.52 s.
    const Bytes file = padTo(xingFrame(cbr, 36, 0, 0, 0, "") + frames(cbr, 3), 417 * 200);
    const TMPEGaudio mpeg = read(file);
    ASSERT_TRUE(mpeg.VBR().Found);
    EXPECT_EQ(mpeg.Frames(), 0);
    EXPECT_EQ(mpeg.BitRate(), 128);
    EXPECT_DOUBLE_EQ(mpeg.Duration(), 417.0 * 200 * 8 / 128000);
    EXPECT_EQ(mpeg.Samples(), 0); // Frames() × 1152
    // An empty vendor string under a Xing header gives Xing as the encoder.
    EXPECT_EQ(mpeg.Encoder(), "Xing");
}

TEST(TMPEGaudio, VBRHeaderOffsetDependsOnVersionAndMode) {
    struct Case {
        const char* name;
        FrameFields fields;
        int d;
    };
    // Each offset is the 4-byte frame header plus side information: 32 bytes for MPEG 1 stereo, 17
    // for MPEG 1 mono or MPEG 2 stereo, and 9 for MPEG 2 or 2.5 mono.
    const Case cases[] = {
        {"MPEG 1 stereo", {}, 36},
        {"MPEG 1 mono", {.mode = 3}, 21},
        {"MPEG 2 stereo", {.version = 2, .bitRateID = 8}, 21},
        {"MPEG 2 mono", {.version = 2, .bitRateID = 8, .mode = 3}, 13},
        {"MPEG 2.5 mono", {.version = 0, .bitRateID = 8, .sampleRateID = 2, .mode = 3}, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            read(xingFrame(c.fields, c.d, 100, 20000, 1, "") + frames(c.fields, 2)).VBR().Found);
        EXPECT_TRUE(
            read(vbriFrame(c.fields, c.d, 100, 20000, 1) + frames(c.fields, 2)).VBR().Found);
        // A Xing header at either of the other offsets must be missed, so only the offset that
        // matches the frame's version and mode is checked.
        for (const int other : {13, 21, 36}) {
            if (other == c.d)
                continue;
            const Bytes file = xingFrame(c.fields, other, 100, 20000, 1, "") + frames(c.fields, 2);
            EXPECT_FALSE(read(file).VBR().Found) << other;
        }
    }
}

TEST(TMPEGaudio, VBRIHeader) {
    const FrameFields cbr;
    // VBRI at offset 36 in an MPEG 1 stereo frame; 1 000 000 bytes over 2000 frames makes 500
    // bytes a frame.
    const TMPEGaudio mpeg = read(vbriFrame(cbr, 36, 2000, 1'000'000, 80) + frames(cbr, 3));
    ASSERT_TRUE(mpeg.VBR().Found);
    EXPECT_EQ(mpeg.VBR().ID, "VBRI");
    EXPECT_EQ(mpeg.VBR().Frames, 2000);
    EXPECT_EQ(mpeg.VBR().Bytes, 1'000'000);
    EXPECT_EQ(mpeg.VBR().Scale, 80);
    EXPECT_TRUE(mpeg.VBR().VendorID.empty());
    EXPECT_EQ(mpeg.BitRate(), 153); // 500 × 44100 / 144 / 1000 = 153.1
    EXPECT_EQ(mpeg.Encoder(), "FhG");

    // Where encoders put it in an MPEG 2 mono file, the reader does not look.
    const FrameFields mono{.version = 2, .bitRateID = 8, .mode = 3};
    EXPECT_FALSE(read(vbriFrame(mono, 36, 2000, 1'000'000, 80) + frames(mono, 3)).VBR().Found);
}

TEST(TMPEGaudio, Validity) {
    const FrameFields cbr;
    struct Case {
        const char* name;
        Bytes file;
        bool valid;
    };
    // Three 417-byte frames last 1251 × 8 / 128000 = 0.078 s, and 1700 bytes last 0.106 s. The
    // Xing byte counts give 2000 bytes a frame, which is 612 kbit/s, and 1 byte a frame, which is
    // 0 kbit/s. 0x80000000 read as a signed 32-bit count is negative. 1000 bytes at 8 kbit/s last
    // one second.
    const Case cases[] = {
        {"shorter than a tenth of a second", frames(cbr, 3), false},
        {"just over a tenth of a second", padTo(frames(cbr, 3), 1700), true},
        {"bit rate above 448", xingFrame(cbr, 36, 100, 100 * 2000, 0, "") + frames(cbr, 2), false},
        {"bit rate 0", xingFrame(cbr, 36, 100, 100, 0, "") + frames(cbr, 2), false},
        {"negative byte count", xingFrame(cbr, 36, 100, 0x80000000u, 0, "") + frames(cbr, 2),
         false},
        {"MPEG 2.5 at 8 kbit/s",
         padTo(frames({.version = 0, .bitRateID = 1, .sampleRateID = 2}, 3), 1000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.file).Valid(), c.valid);
    }
}

TEST(TMPEGaudio, AudioEndsBeforeLyricsAndID3v1) {
    // 160 000 bytes at 128 kbit/s last 10 s; the 643 bytes of Lyrics3 and ID3v1 after them must
    // not count as audio.
    const Bytes audio = padTo(frames({}, 3), 160'000);
    const TMPEGaudio mpeg = read(audio + lyrics3Block(500) + id3v1Tag());
    EXPECT_EQ(mpeg.ID3v1().TagSize(), 643);
    EXPECT_EQ(mpeg.MPEGEnd(), 160'000);
    EXPECT_DOUBLE_EQ(mpeg.Duration(), 10.0);
}

TEST(TMPEGaudio, VendorSearch) {
    const FrameFields cbr; // 417-byte frames: the first block's search spans 5 × 417 positions
    const Bytes start = frames(cbr, 8);
    // Takes the file by value and writes the mark over it at the given byte offset.
    const auto withMark = [](Bytes file, std::size_t at, std::string_view mark) {
        std::copy(mark.begin(), mark.end(), file.begin() + std::ptrdiff_t(at));
        return file;
    };
    const Bytes longFile = padTo(start, 200'000);
    struct Case {
        const char* name;
        Bytes file;
        const char* vendor;
    };
    // Per these expectations, the first block's search takes in marks from 3450, the last start
    // where an 8-byte mark ends by 3458, down to 3450 − 2085 = 1365, so 1364 is missed. Near the
    // end it looks in the last 3458 bytes of audio, which stop before an ID3v1 tag, so both "block
    // before" cases use one offset. In a 3000-byte file that window runs from 2992 down to 907,
    // which takes in 1000.
    const Case cases[] = {
        {"at the start of the first block's search", withMark(longFile, 3450, "LAME3.99"),
         "LAME3.99"},
        {"at the end of its span", withMark(longFile, 3450 - 5 * 417, "LAME3.98"), "LAME3.98"},
        {"beyond its span", withMark(longFile, 3450 - 5 * 417 - 1, "LAME3.98"), ""},
        {"GOGO gives its name only", withMark(longFile, 3000, "GOGO1234"), "GOGO"},
        {"in the block before the end", withMark(longFile, 200'000 - 3458 + 3000, "LAME3.90"),
         "LAME3.90"},
        {"in the block before the ID3v1 tag",
         withMark(longFile, 200'000 - 3458 + 3000, "LAME3.90") + id3v1Tag(), "LAME3.90"},
        {"too close to the end", withMark(longFile, 200'000 - 7, "LAME"), ""},
        // A file shorter than a block: its end still lines up with the end of the block, so
        // the mark is within the span from there, though not from the first block's start.
        {"short file", withMark(padTo(start, 3000), 1000, "LAME3.96"), "LAME3.96"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMPEGaudio mpeg = read(c.file);
        ASSERT_TRUE(mpeg.Frame().Found);
        EXPECT_EQ(mpeg.VendorID(), c.vendor);
    }
    EXPECT_EQ(read(withMark(longFile, 3450, "LAME3.99")).Encoder(), "LAME 3.99");
    // A LAME mark whose version part is not numeric gives the bare name.
    EXPECT_EQ(read(withMark(longFile, 3450, "LAMEx.99")).Encoder(), "LAME");
    EXPECT_EQ(read(withMark(longFile, 3000, "GOGO")).Encoder(), "GoGo");
}

TEST(TMPEGaudio, EncoderGuessForConstantBitRate) {
    struct Case {
        const char* name;
        FrameFields fields;
        int id;
    };
    // Joint stereo is the default mode, while mode 0 is stereo and 2 is dual channel. In MPEG 1
    // Layer III, bitRateID 10 and 11 are 160 and 192 kbit/s, one on each side of the stereo limit.
    const Case cases[] = {
        {"plain", {}, 2},
        {"original with CRC", {.crc = true, .original = true}, 3},
        {"stereo at 160 or less", {.bitRateID = 10, .mode = 0}, 4},
        {"stereo above 160", {.bitRateID = 11, .mode = 0}, 2},
        {"copyright and original without CRC", {.copyright = true, .original = true}, 1},
        {"layer II", {.layer = 2, .bitRateID = 8}, 7},
        {"dual channel with CRC", {.mode = 2, .crc = true}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(padTo(frames(c.fields, 3), 50'000)).EncoderID(), c.id);
    }
}

TEST(TMPEGaudio, FilesThatCannotBeRead) {
    TMPEGaudio mpeg;
    EXPECT_FALSE(mpeg.ReadFromFile("/nonexistent/song.mp3"));
    // /tmp is a directory.
    EXPECT_FALSE(mpeg.ReadFromFile("/tmp"));
    // A FIFO must not block the reader waiting for a writer.
    char dir[] = "/tmp/qor-fifo-XXXXXX";
    // mkdtemp replaces the X's with a unique name and creates the folder.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/song.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(mpeg.ReadFromFile(fifo));
    unlink(fifo.c_str());
    rmdir(dir);
    // The failed reads must still leave the reader in its reset state.
    expectReset(mpeg);
}

} // namespace
