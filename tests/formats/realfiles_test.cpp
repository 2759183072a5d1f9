// The readers against files made by real encoders, checked against TagLib's reading of the
// same files. Files are generated once per run into a temporary folder.

#include "formats/mpegaudio.h"
#include "formats/wavfile.h"
#include "formats/wmafile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <taglib/asffile.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

using namespace qor;

namespace {

// The local 8-bit form of a Qt path, which both the readers and TagLib take.
std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

class RealFiles : public ::testing::Test {
protected:
    // Runs once before the suite's tests; every test writes into this one folder, and source.wav
    // is the input they all encode from.
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        // Three seconds of two tones, one per channel, so joint stereo has work to do.
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", path("source.wav"),
                              "synth", "3", "sine", "440", "sine", "660"});
    }
    // Deleting the QTemporaryDir removes the folder with all the generated files.
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString path(const QString& name) { return s_dir->filePath(name); }

    // Shared by every test of the suite; it is null before SetUpTestSuite and after
    // TearDownTestSuite.
    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> RealFiles::s_dir;

struct Mp3Case {
    const char* name;
    QStringList lameArgs;
    bool lyrics = false; // a Lyrics3 block in front of the ID3v1 tag, or at the end
};

TEST_F(RealFiles, Mp3AgreesWithTagLib) {
    const QStringList tags = {"--tt", "Title", "--ta", "Artist"};
    // LAME's resampling picks the MPEG version: 32, 44.1 and 48 kHz are MPEG 1, 16 to 24 kHz are
    // MPEG 2, and 8 to 11.025 kHz are MPEG 2.5.
    const Mp3Case cases[] = {
        {"CBR 128 44.1k joint", {"-b", "128", "-m", "j"}},
        {"CBR 192 48k stereo", {"--resample", "48", "-b", "192", "-m", "s"}},
        {"CBR 64 32k mono", {"--resample", "32", "-b", "64", "-m", "m"}},
        {"CBR 320 44.1k dual", {"-b", "320", "-m", "d"}},
        {"VBR V2 44.1k", {"-V", "2"}},
        {"VBR V0 48k stereo", {"--resample", "48", "-V", "0", "-m", "s"}},
        {"ABR 160 32k", {"--resample", "32", "--abr", "160"}},
        {"MPEG 2 CBR 64 24k", {"--resample", "24", "-b", "64"}},
        {"MPEG 2 VBR 22.05k mono", {"--resample", "22.05", "-V", "5", "-m", "m"}},
        {"MPEG 2 CBR 32 16k mono", {"--resample", "16", "-b", "32", "-m", "m"}},
        {"MPEG 2.5 CBR 32 11.025k", {"--resample", "11.025", "-b", "32"}},
        {"MPEG 2.5 VBR 8k mono", {"--resample", "8", "-V", "7", "-m", "m"}},
        {"ID3v2 and ID3v1", QStringList{"-b", "128", "--add-id3v2"} + tags},
        {"ID3v2 only", QStringList{"-V", "4", "--id3v2-only"} + tags},
        {"ID3v1 only", QStringList{"-b", "96", "--id3v1-only"} + tags},
        {"Lyrics3 and ID3v1", QStringList{"-b", "128", "--id3v1-only"} + tags, true},
        {"Lyrics3 at the end", {"-V", "3"}, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered names keep each case's output apart.
        const QString file = path(QString("%1.mp3").arg(index++));
        test::runTool("lame",
                      QStringList{"--quiet"} + c.lameArgs + QStringList{path("source.wav"), file});
        if (c.lyrics) {
            QByteArray bytes = test::readFile(file);
            // Lyrics3 v2 layout: the block from LYRICSBEGIN, then the size of that block in six
            // digits, then LYRICS200.
            const QByteArray block = "LYRICSBEGININD0000210LYR00012Some words";
            const QByteArray lyrics =
                block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
            // The block goes in front of the ID3v1 tag when the last 128 bytes begin with TAG, and
            // at the very end otherwise.
            const bool hasID3v1 =
                bytes.size() >= 128 && bytes.sliced(bytes.size() - 128).startsWith("TAG");
            bytes.insert(hasID3v1 ? bytes.size() - 128 : bytes.size(), lyrics);
            test::writeFile(file, bytes);
        }

        TMPEGaudio mpeg;
        ASSERT_TRUE(mpeg.ReadFromFile(native(file)));
        ASSERT_TRUE(mpeg.Valid());
        // true makes TagLib read the audio properties.
        TagLib::MPEG::File reference(native(file).c_str(), true);
        const auto* props = reference.audioProperties();
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(mpeg.SampleRate(), props->sampleRate());
        // The reader's mode number is expected to equal TagLib's ChannelMode value.
        EXPECT_EQ(mpeg.Frame().ModeID, int(props->channelMode()));
        EXPECT_EQ(mpeg.MPEGStart(), reference.firstFrameOffset());
        if (mpeg.VBR().Found) {
            // For VBR files the two bit rates may differ by one.
            EXPECT_NEAR(mpeg.BitRate(), props->bitrate(), 1);
        } else {
            // For CBR TagLib works the bit rate out of the byte count in LAME's "Info" header
            // (a 3 s 320 kbit/s file reads 323); the first frame's header is what to compare.
            const TagLib::MPEG::Header first(&reference, reference.firstFrameOffset(), false);
            EXPECT_EQ(mpeg.BitRate(), first.bitrate());
        }
        // The allowed gap is one frame's play time. VersionID 3 is MPEG 1, with 1152 samples a
        // frame (8 × 144), and the others have 576; at 44.1 kHz one MPEG 1 frame is 26 ms. One
        // more millisecond covers TagLib's whole milliseconds.
        const double frame = 8.0 * (mpeg.Frame().VersionID == 3 ? 144 : 72) / mpeg.SampleRate();
        EXPECT_NEAR(mpeg.Duration(), props->lengthInMilliseconds() / 1000.0, frame + 0.001);
        EXPECT_EQ(mpeg.ID3v2().Exists(), reference.hasID3v2Tag());
        EXPECT_EQ(mpeg.ID3v1().Exists(), reference.hasID3v1Tag());
        // Lyrics3 must be found exactly where a case added it, with or without the ID3v1 tag
        // behind it.
        EXPECT_EQ(mpeg.ID3v1().ExistsLyrics2(), c.lyrics);
        if (mpeg.VBR().Found) {
            // Every file here comes from lame, so a VBR header found in it is expected to name
            // LAME.
            EXPECT_EQ(mpeg.Encoder().substr(0, 4), "LAME");
        }
    }
}

struct WavCase {
    const char* name;
    QString program;
    QStringList args; // output options, put after the input
};

TEST_F(RealFiles, WavAgreesWithTagLib) {
    const QString ffmpeg = "ffmpeg";
    const QString sox = "sox";
    // These ffmpeg runs pass +bitexact, unlike the list.wav test below, whose output carries a
    // LIST chunk.
    const WavCase cases[] = {
        {"sox 8-bit mono", sox, {"-b", "8", "-c", "1"}},
        {"sox 16-bit stereo", sox, {"-b", "16"}},
        {"sox 24-bit stereo", sox, {"-b", "24"}},
        {"sox 16-bit 6 channels", sox, {"-b", "16", "-c", "6"}},
        {"ffmpeg 16-bit stereo", ffmpeg, {"-fflags", "+bitexact", "-c:a", "pcm_s16le"}},
        {"ffmpeg 24-bit mono 48k",
         ffmpeg,
         {"-fflags", "+bitexact", "-ac", "1", "-ar", "48000", "-c:a", "pcm_s24le"}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString("%1.wav").arg(index++));
        // sox takes its output options after the input file and before the output. ffmpeg takes
        // them after -i and its input, and -y lets it overwrite.
        if (c.program == sox) {
            test::runTool(sox, QStringList{path("source.wav")} + c.args + QStringList{file});
        } else {
            test::runTool(ffmpeg, QStringList{"-v", "error", "-y", "-i", path("source.wav")} +
                                      c.args + QStringList{file});
        }

        TWAVfile wav;
        ASSERT_TRUE(wav.ReadFromFile(native(file)));
        ASSERT_TRUE(wav.Valid());
        TagLib::RIFF::WAV::File reference(native(file).c_str(), true);
        const auto* props = reference.audioProperties();
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(wav.SampleRate(), unsigned(props->sampleRate()));
        EXPECT_EQ(wav.ChannelNumber(), props->channels());
        EXPECT_EQ(wav.BitsPerSample(), props->bitsPerSample());
        EXPECT_NEAR(wav.Duration(), props->lengthInMilliseconds() / 1000.0, 0.001);
        // A sample count of zero is not compared with TagLib's.
        if (wav.SampleNumber() > 0) {
            EXPECT_EQ(wav.SampleNumber(), props->sampleFrames());
        }
    }
}

TEST_F(RealFiles, WavWithAListChunkBeforeTheData) {
    // ffmpeg writes an INFO list between the format and data chunks unless told not to; the
    // audio is still found, with its length and where it starts.
    const QString file = path("list.wav");
    test::runTool("ffmpeg",
                  {"-v", "error", "-y", "-i", path("source.wav"), "-c:a", "pcm_s16le", file});
    const QByteArray bytes = test::readFile(file);
    // 36 is a 12-byte RIFF header plus a fmt chunk of 8 + 16 bytes, so the LIST chunk follows fmt
    // directly.
    ASSERT_EQ(bytes.mid(36, 4), "LIST");
    TWAVfile wav;
    ASSERT_TRUE(wav.ReadFromFile(native(file)));
    ASSERT_TRUE(wav.Valid());
    // Three seconds at 44.1 kHz: 132 300 sample frames.
    EXPECT_EQ(wav.SampleNumber(), 3u * 44100);
    EXPECT_DOUBLE_EQ(wav.Duration(), 3.0);
    // HeaderSize ends after the data chunk's 8-byte ID and size, so 8 bytes back is the ID.
    EXPECT_EQ(bytes.mid(qsizetype(wav.HeaderSize()) - 8, 4), "data");
}

TEST_F(RealFiles, WmaAgreesWithTagLib) {
    // Twenty seconds, so the header and index weigh little against the audio.
    const QString file = path("tags.wma");
    // -stream_loop 6 plays the 3 s input seven times, 21 s, which -t 20 cuts to 20 s; the title
    // carries non-ASCII text.
    test::runTool("ffmpeg", {"-v",
                             "error",
                             "-y",
                             "-stream_loop",
                             "6",
                             "-i",
                             path("source.wav"),
                             "-t",
                             "20",
                             "-c:a",
                             "wmav2",
                             "-b:a",
                             "128k",
                             "-metadata",
                             "title=Заголовок",
                             "-metadata",
                             "artist=Artist",
                             "-metadata",
                             "album=Album",
                             "-metadata",
                             "genre=Rock",
                             "-metadata",
                             "WM/Year=2024",
                             "-metadata",
                             "WM/Track=7",
                             file});

    TWMAfile wma;
    ASSERT_TRUE(wma.ReadFromFile(native(file)));
    ASSERT_TRUE(wma.Valid());
    TagLib::ASF::File reference(native(file).c_str(), true);
    const auto* props = reference.audioProperties();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(wma.SampleRate(), props->sampleRate());
    EXPECT_EQ(wma.ChannelModeID(), props->channels());
    EXPECT_EQ(wma.BitRate(), props->bitrate());
    // The duration is the whole file's size over the maximum bit rate, header, packet padding
    // and index included, so it comes out longer than the play time: 8 % for this file.
    const double playTime = props->lengthInMilliseconds() / 1000.0;
    EXPECT_GE(wma.Duration(), playTime);
    EXPECT_LT(wma.Duration(), playTime * 1.1);

    EXPECT_EQ(wma.Title(), u"Заголовок");
    EXPECT_EQ(wma.Artist(), u"Artist");
    EXPECT_EQ(wma.Album(), u"Album");
    EXPECT_EQ(wma.Genre(), u"Rock");
    EXPECT_EQ(wma.Year(), u"2024");
    // WM/Track=7 is expected back as the number 7.
    EXPECT_EQ(wma.Track(), 7);
}

} // namespace
