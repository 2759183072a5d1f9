// The readers against files made by real encoders, checked against TagLib's reading of the
// same files. Files are generated once per run into a temporary folder.

#include "formats/mpegaudio.h"
#include "formats/wavfile.h"
#include "formats/wmafile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <taglib/asffile.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

using namespace qor;

namespace {

void run(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ASSERT_TRUE(process.waitForFinished(60'000)) << program.toStdString() << " did not finish";
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAll().toStdString();
}

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

class RealFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        // Three seconds of two tones, one per channel, so joint stereo has work to do.
        run(u"sox"_qs, {u"-n"_qs, u"-r"_qs, u"44100"_qs, u"-c"_qs, u"2"_qs, u"-b"_qs, u"16"_qs,
                        path(u"source.wav"_qs), u"synth"_qs, u"3"_qs, u"sine"_qs, u"440"_qs,
                        u"sine"_qs, u"660"_qs});
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString path(const QString& name) { return s_dir->filePath(name); }

    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> RealFiles::s_dir;

struct Mp3Case {
    const char* name;
    QStringList lameArgs;
    bool lyrics = false; // a Lyrics3 block in front of the ID3v1 tag, or at the end
};

TEST_F(RealFiles, Mp3AgreesWithTagLib) {
    const QStringList tags = {u"--tt"_qs, u"Title"_qs, u"--ta"_qs, u"Artist"_qs};
    const Mp3Case cases[] = {
        {"CBR 128 44.1k joint", {u"-b"_qs, u"128"_qs, u"-m"_qs, u"j"_qs}},
        {"CBR 192 48k stereo",
         {u"--resample"_qs, u"48"_qs, u"-b"_qs, u"192"_qs, u"-m"_qs, u"s"_qs}},
        {"CBR 64 32k mono", {u"--resample"_qs, u"32"_qs, u"-b"_qs, u"64"_qs, u"-m"_qs, u"m"_qs}},
        {"CBR 320 44.1k dual", {u"-b"_qs, u"320"_qs, u"-m"_qs, u"d"_qs}},
        {"VBR V2 44.1k", {u"-V"_qs, u"2"_qs}},
        {"VBR V0 48k stereo", {u"--resample"_qs, u"48"_qs, u"-V"_qs, u"0"_qs, u"-m"_qs, u"s"_qs}},
        {"ABR 160 32k", {u"--resample"_qs, u"32"_qs, u"--abr"_qs, u"160"_qs}},
        {"MPEG 2 CBR 64 24k", {u"--resample"_qs, u"24"_qs, u"-b"_qs, u"64"_qs}},
        {"MPEG 2 VBR 22.05k mono",
         {u"--resample"_qs, u"22.05"_qs, u"-V"_qs, u"5"_qs, u"-m"_qs, u"m"_qs}},
        {"MPEG 2 CBR 32 16k mono",
         {u"--resample"_qs, u"16"_qs, u"-b"_qs, u"32"_qs, u"-m"_qs, u"m"_qs}},
        {"MPEG 2.5 CBR 32 11.025k", {u"--resample"_qs, u"11.025"_qs, u"-b"_qs, u"32"_qs}},
        {"MPEG 2.5 VBR 8k mono", {u"--resample"_qs, u"8"_qs, u"-V"_qs, u"7"_qs, u"-m"_qs, u"m"_qs}},
        {"ID3v2 and ID3v1", QStringList{u"-b"_qs, u"128"_qs, u"--add-id3v2"_qs} + tags},
        {"ID3v2 only", QStringList{u"-V"_qs, u"4"_qs, u"--id3v2-only"_qs} + tags},
        {"ID3v1 only", QStringList{u"-b"_qs, u"96"_qs, u"--id3v1-only"_qs} + tags},
        {"Lyrics3 and ID3v1", QStringList{u"-b"_qs, u"128"_qs, u"--id3v1-only"_qs} + tags, true},
        {"Lyrics3 at the end", {u"-V"_qs, u"3"_qs}, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(u"%1.mp3"_qs.arg(index++));
        run(u"lame"_qs,
            QStringList{u"--quiet"_qs} + c.lameArgs + QStringList{path(u"source.wav"_qs), file});
        if (c.lyrics) {
            QByteArray bytes = test::readFile(file);
            const QByteArray block = "LYRICSBEGININD0000210LYR00012Some words";
            const QByteArray lyrics =
                block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
            const bool hasID3v1 =
                bytes.size() >= 128 && bytes.sliced(bytes.size() - 128).startsWith("TAG");
            bytes.insert(hasID3v1 ? bytes.size() - 128 : bytes.size(), lyrics);
            test::writeFile(file, bytes);
        }

        TMPEGaudio mpeg;
        ASSERT_TRUE(mpeg.ReadFromFile(native(file)));
        ASSERT_TRUE(mpeg.Valid());
        TagLib::MPEG::File reference(native(file).c_str(), true);
        const auto* props = reference.audioProperties();
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(mpeg.SampleRate(), props->sampleRate());
        EXPECT_EQ(mpeg.Frame().ModeID, int(props->channelMode()));
        EXPECT_EQ(mpeg.MPEGStart(), reference.firstFrameOffset());
        if (mpeg.VBR().Found) {
            EXPECT_NEAR(mpeg.BitRate(), props->bitrate(), 1);
        } else {
            // For CBR TagLib works the bit rate out of the byte count in LAME's "Info" header
            // (a 3 s 320 kbit/s file reads 323); the first frame's header is what to compare.
            const TagLib::MPEG::Header first(&reference, reference.firstFrameOffset(), false);
            EXPECT_EQ(mpeg.BitRate(), first.bitrate());
        }
        const double frame = 8.0 * (mpeg.Frame().VersionID == 3 ? 144 : 72) / mpeg.SampleRate();
        EXPECT_NEAR(mpeg.Duration(), props->lengthInMilliseconds() / 1000.0, frame + 0.001);
        EXPECT_EQ(mpeg.ID3v2().Exists(), reference.hasID3v2Tag());
        EXPECT_EQ(mpeg.ID3v1().Exists(), reference.hasID3v1Tag());
        EXPECT_EQ(mpeg.ID3v1().ExistsLyrics2(), c.lyrics);
        if (mpeg.VBR().Found) {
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
    const QString ffmpeg = u"ffmpeg"_qs;
    const QString sox = u"sox"_qs;
    const WavCase cases[] = {
        {"sox 8-bit mono", sox, {u"-b"_qs, u"8"_qs, u"-c"_qs, u"1"_qs}},
        {"sox 16-bit stereo", sox, {u"-b"_qs, u"16"_qs}},
        {"sox 24-bit stereo", sox, {u"-b"_qs, u"24"_qs}},
        {"sox 16-bit 6 channels", sox, {u"-b"_qs, u"16"_qs, u"-c"_qs, u"6"_qs}},
        {"ffmpeg 16-bit stereo",
         ffmpeg,
         {u"-fflags"_qs, u"+bitexact"_qs, u"-c:a"_qs, u"pcm_s16le"_qs}},
        {"ffmpeg 24-bit mono 48k",
         ffmpeg,
         {u"-fflags"_qs, u"+bitexact"_qs, u"-ac"_qs, u"1"_qs, u"-ar"_qs, u"48000"_qs, u"-c:a"_qs,
          u"pcm_s24le"_qs}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(u"%1.wav"_qs.arg(index++));
        if (c.program == sox) {
            run(sox, QStringList{path(u"source.wav"_qs)} + c.args + QStringList{file});
        } else {
            run(ffmpeg,
                QStringList{u"-v"_qs, u"error"_qs, u"-y"_qs, u"-i"_qs, path(u"source.wav"_qs)} +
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
        if (wav.SampleNumber() > 0) {
            EXPECT_EQ(wav.SampleNumber(), props->sampleFrames());
        }
    }
}

TEST_F(RealFiles, WavWithAListChunkBeforeTheData) {
    // ffmpeg writes an INFO list between the format and data chunks unless told not to. The
    // reader takes whatever follows the format chunk for the data, so the sample count is that
    // of the list chunk.
    const QString file = path(u"list.wav"_qs);
    run(u"ffmpeg"_qs, {u"-v"_qs, u"error"_qs, u"-y"_qs, u"-i"_qs, path(u"source.wav"_qs),
                       u"-c:a"_qs, u"pcm_s16le"_qs, file});
    const QByteArray bytes = test::readFile(file);
    ASSERT_EQ(bytes.mid(36, 4), "LIST");
    TWAVfile wav;
    ASSERT_TRUE(wav.ReadFromFile(native(file)));
    ASSERT_TRUE(wav.Valid());
    const auto listSize = std::uint32_t(std::uint8_t(bytes[40]) | std::uint8_t(bytes[41]) << 8);
    EXPECT_EQ(wav.SampleNumber(), listSize / 4);
    EXPECT_LT(wav.Duration(), 0.01);
}

TEST_F(RealFiles, WmaAgreesWithTagLib) {
    // Twenty seconds, so the header and index weigh little against the audio.
    const QString file = path(u"tags.wma"_qs);
    run(u"ffmpeg"_qs, {u"-v"_qs,
                       u"error"_qs,
                       u"-y"_qs,
                       u"-stream_loop"_qs,
                       u"6"_qs,
                       u"-i"_qs,
                       path(u"source.wav"_qs),
                       u"-t"_qs,
                       u"20"_qs,
                       u"-c:a"_qs,
                       u"wmav2"_qs,
                       u"-b:a"_qs,
                       u"128k"_qs,
                       u"-metadata"_qs,
                       u"title=Заголовок"_qs,
                       u"-metadata"_qs,
                       u"artist=Artist"_qs,
                       u"-metadata"_qs,
                       u"album=Album"_qs,
                       u"-metadata"_qs,
                       u"genre=Rock"_qs,
                       u"-metadata"_qs,
                       u"WM/Year=2024"_qs,
                       u"-metadata"_qs,
                       u"WM/Track=7"_qs,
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
    EXPECT_EQ(wma.Track(), 7);
}

} // namespace
