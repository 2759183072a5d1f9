// The sound library playing real files through GStreamer. What would be heard is captured to a
// WAV file (QOR_AUDIO_SINK), which plays faster than real time; levels and spectrum use a
// silent real-time output.

#include "core/inifile.h"
#include "sound/soundlibrary.h"
#include "sound/soundstartup.h"
#include "testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace qor;

namespace {

// Samples of a 16-bit stereo WAV file as wavenc writes it.
struct Pcm {
    // Zero when the capture could not be read, which makes seconds() return 0 instead of dividing
    // by zero.
    int rate = 0;
    // Samples scaled from 16-bit values to the range -1 up to just under 1; both vectors always
    // have the same length.
    std::vector<float> left, right;
    double seconds() const { return rate ? double(left.size()) / rate : 0; }
};

// Takes the sample rate from byte 24 of the standard 44-byte WAV header and the samples from after
// the data chunk's header.
Pcm readCapture(const QString& path) {
    const QByteArray bytes = test::readFile(path);
    Pcm pcm;
    const qsizetype data = bytes.indexOf("data");
    // A file shorter than a header, or one without a data chunk, gives an empty Pcm with rate 0.
    if (bytes.size() < 44 || data < 0)
        return pcm;
    pcm.rate = qFromLittleEndian<qint32>(bytes.constData() + 24);
    // Samples start 8 bytes past the "data" tag, after the tag itself and the 32-bit chunk size.
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData() + data + 8);
    // wavenc may put a tag chunk after the data.
    const qsizetype count =
        std::min<qsizetype>(qFromLittleEndian<quint32>(bytes.constData() + data + 4),
                            bytes.size() - data - 8) /
        4;
    // count is the chunk size, capped by the bytes actually present, divided by 4 bytes per stereo
    // frame; for example a data size of 176400 bytes gives 44100 frames, one second at 44100 Hz.
    for (qsizetype i = 0; i < count; ++i) {
        // Dividing by 32768 maps -32768..32767 onto -1 up to just under 1.
        pcm.left.push_back(samples[2 * i] / 32768.0f);
        pcm.right.push_back(samples[2 * i + 1] / 32768.0f);
    }
    return pcm;
}

// Largest absolute sample from index from onward; an empty range gives 0, so silence reads as 0.
float peak(const std::vector<float>& samples, std::size_t from = 0) {
    float value = 0;
    for (std::size_t i = from; i < samples.size(); ++i)
        value = std::max(value, std::abs(samples[i]));
    return value;
}

// From upward zero crossings, ignoring the first and last 100 ms (fades, encoder delay).
double frequency(const std::vector<float>& samples, int rate) {
    // rate / 10 samples is 100 ms, 4410 at 44100 Hz; with fewer than three margins' worth of
    // samples too little is left between them to measure, so the result is 0.
    const std::size_t margin = std::size_t(rate / 10);
    if (samples.size() < 3 * margin)
        return 0;
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = margin; i + margin < samples.size(); ++i) {
        // An upward crossing is a negative sample followed by a non-negative one.
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    // crossings - 1 whole periods lie between the first and last crossing; for example 441
    // crossings spanning 44100 samples at 44100 Hz give 440 × 44100 / 44100 = 440 Hz. Fewer than
    // two crossings give 0.
    return crossings > 1 ? double(crossings - 1) * rate / double(last - first) : 0;
}

// The sound files are made once per suite, while each test builds its own library, usually through
// capturingLibrary.
class SoundLibraryTest : public ::testing::Test {
protected:
    // The MP3, Ogg and WMA files are all encoded from the same two-second sine.wav, so every
    // format should play back the same tone.
    static void SetUpTestSuite() {
        SoundLibrary::initialiseGStreamer();
        s_dir = std::make_unique<QTemporaryDir>();
        // Two seconds of 440 Hz at -6 dBFS on both channels.
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", file("sine.wav"), "synth",
                              "2", "sine", "440", "vol", "0.5"});
        test::runTool("lame", {"--quiet", "-b", "192", file("sine.wav"), file("sine.mp3")});
        // sox picks the output format from the file extension.
        test::runTool("sox", {file("sine.wav"), file("sine.ogg")});
        test::runTool("ffmpeg", {"-v", "error", "-y", "-i", file("sine.wav"), "-c:a", "wmav2",
                                 "-b:a", "128k", file("sine.wma")});
        // One second of A4 on the piano, as a standard MIDI file.
        const QByteArray midi = QByteArray::fromHex("4d546864000000060000000100604d54726b00000010"
                                                    "00c000"     // piano
                                                    "0090457f"   // A4 on
                                                    "8300804540" // 384 ticks later, off
                                                    "00ff2f00"); // end of track
        // The MIDI bytes are written to a file so playToEnd can open it like any other.
        test::writeFile(file("a4.mid"), midi);
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // Paths are valid only between SetUpTestSuite and TearDownTestSuite, while s_dir exists.
    static QString file(const QString& name) { return s_dir->filePath(name); }

    // A library whose output is a WAV file; the guard keeps it so for the test.
    std::unique_ptr<SoundLibrary> capturingLibrary(const QString& wav) {
        // make_unique runs before the assignment, so without this reset the new guard would be
        // built while the old one still holds the variable, and would record the previous pipeline
        // as the value to restore.
        m_sink.reset(); // restore the variable before setting it anew
        m_sink = std::make_unique<test::EnvGuard>(
            "QOR_AUDIO_SINK",
            "audioconvert ! audio/x-raw,format=S16LE ! wavenc ! filesink location=" +
                QFile::encodeName(wav));
        auto library = std::make_unique<SoundLibrary>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(library->init(44100, 128, 10));
        return library;
    }

    // Opens the file, lets it get ready, applies the setup, plays it to the end and closes it.
    Pcm playToEnd(const QString& name, const std::function<void(SoundStream&)>& setup = {}) {
        // Each file gets its own capture path, so a capture is never read from an earlier file's
        // run.
        const QString wav = file(name + ".captured.wav");
        auto library = capturingLibrary(wav);
        auto stream = library->openStream(file(name));
        EXPECT_NE(stream, nullptr);
        if (!stream)
            return {};
        QSignalSpy ended(stream.get(), &SoundStream::endOfStream);
        // The lambda gives QTRY_COMPARE a void function to return from on failure, which
        // playToEnd, returning Pcm, cannot provide.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000); }();
        // setup runs once the stream is Ready and before play, so lengths, volume, pan and seeks
        // apply to a stream that has been prepared.
        if (setup)
            setup(*stream);
        EXPECT_TRUE(stream->play());
        EXPECT_TRUE(ended.wait(20'000)) << name.toStdString() << " did not end";
        // Once the end is reached, the position must equal the reported length.
        EXPECT_EQ(stream->timeMs(), stream->lengthMs());
        // The stream is destroyed before the capture is read, so the pipeline writing the WAV has
        // stopped.
        stream.reset();
        return readCapture(wav);
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    std::unique_ptr<test::EnvGuard> m_sink;
};

std::unique_ptr<QTemporaryDir> SoundLibraryTest::s_dir;

TEST_F(SoundLibraryTest, PlaysEveryFormatAtTheRightPitchAndLength) {
    for (const char* name : {"sine.wav", "sine.mp3", "sine.ogg", "sine.wma"}) {
        SCOPED_TRACE(name);
        int length = 0;
        const Pcm pcm = playToEnd(name, [&](SoundStream& stream) { length = stream.lengthMs(); });
        // lengthMs is read in setup, while the stream is Ready but not yet playing; the length of
        // the capture is checked separately on the next line.
        EXPECT_NEAR(length, 2000, 60);
        EXPECT_NEAR(pcm.seconds(), 2.0, 0.06);
        EXPECT_NEAR(frequency(pcm.left, pcm.rate), 440, 2);
        EXPECT_NEAR(frequency(pcm.right, pcm.rate), 440, 2);
        // A peak of 0.5 matches the vol 0.5 the tone was made with; only the left channel's peak
        // is checked here.
        EXPECT_NEAR(peak(pcm.left), 0.5, 0.05);
    }
}

// The MIDI file must actually be rendered: the capture has to last about a second and show audible
// peaks on both channels.
TEST_F(SoundLibraryTest, MidiMakesSound) {
    const Pcm pcm = playToEnd("a4.mid");
    EXPECT_GT(pcm.seconds(), 0.9);
    EXPECT_GT(peak(pcm.left), 0.1);
    EXPECT_GT(peak(pcm.right), 0.1);
}

TEST_F(SoundLibraryTest, VolumeMuteAndPan) {
    struct Case {
        const char* name;
        std::function<void(SoundStream&)> setup;
        float left;
        float right;
    };
    // Pan 0 sends the tone only to the left and 255 only to the right; setting kStereoPan after a
    // pan restores plain stereo.
    const Case cases[] = {
        {"full volume", {}, 0.5f, 0.5f},
        {"volume 128 halves", [](SoundStream& s) { s.setVolume(128); }, 0.25f, 0.25f},
        {"volume 0", [](SoundStream& s) { s.setVolume(0); }, 0, 0},
        {"mute", [](SoundStream& s) { s.setMute(true); }, 0, 0},
        {"pan full left", [](SoundStream& s) { s.setPan(0); }, 0.5f, 0},
        {"pan full right", [](SoundStream& s) { s.setPan(255); }, 0, 0.5f},
        {"plain stereo", [](SoundStream& s) { s.setPan(0), s.setPan(SoundStream::kStereoPan); },
         0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Pcm pcm = playToEnd("sine.wav", c.setup);
        // What was ready before the change (the first buffer) still plays as it was.
        const auto settled = std::size_t(pcm.rate / 5);
        EXPECT_NEAR(peak(pcm.left, settled), c.left, 0.02);
        EXPECT_NEAR(peak(pcm.right, settled), c.right, 0.02);
    }
}

TEST_F(SoundLibraryTest, SeekLandsWhereAsked) {
    int position = 0;
    const Pcm pcm = playToEnd("sine.wav", [&](SoundStream& stream) {
        // An ASSERT failing here only leaves the lambda; playToEnd still goes on to play.
        ASSERT_TRUE(stream.setTimeMs(1500));
        // The position is polled rather than read once, which allows time for the seek to take
        // effect.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(stream.timeMs() - 1500) <= 50, 5000);
        position = stream.timeMs();
    });
    EXPECT_NEAR(position, 1500, 50);
    // Seeking to 1.5 s in the 2 s file leaves 0.5 s to capture.
    EXPECT_NEAR(pcm.seconds(), 0.5, 0.05);
}

TEST_F(SoundLibraryTest, ReinitialisingChangesTheOutput) {
    // What the options page does: close the stream and the library, init again with another
    // rate, open the track again and seek to where it was.
    const QString wav = file("reinit.wav");
    auto library = capturingLibrary(wav);
    auto stream = library->openStream(file("sine.wav"));
    ASSERT_NE(stream, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000);
    stream.reset();
    library->close();
    // After close, openStream fails with Uninitialised until init runs again.
    EXPECT_EQ(library->openStream(file("sine.wav")), nullptr);
    EXPECT_EQ(library->lastError(), SoundError::Uninitialised);

    // setOutput is accepted only while the library is closed (see ConfigurationOnlyBeforeInit), so
    // it comes after close and before init.
    ASSERT_TRUE(library->setOutput(0));
    // The guard from capturingLibrary still holds the sink variable, so the re-initialised library
    // writes its 22050 Hz output to the same WAV.
    ASSERT_TRUE(library->init(22050, 128, 2));
    stream = library->openStream(file("sine.wav"));
    ASSERT_NE(stream, nullptr);
    QSignalSpy ended(stream.get(), &SoundStream::endOfStream);
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000);
    // The seek is made before play, leaving 0.5 s to capture.
    ASSERT_TRUE(stream->setTimeMs(1500));
    ASSERT_TRUE(stream->play());
    ASSERT_TRUE(ended.wait(10'000));
    stream.reset();
    const Pcm pcm = readCapture(wav);
    EXPECT_EQ(pcm.rate, 22050);
    EXPECT_NEAR(pcm.seconds(), 0.5, 0.05);
    EXPECT_NEAR(frequency(pcm.left, pcm.rate), 440, 2);
}

TEST_F(SoundLibraryTest, LevelsAndSpectrumFollowTheSound) {
    // A real-time sink is needed here, because levels and spectrum are read during playback at
    // wall-clock speed; sync=true makes fakesink follow the clock.
    test::EnvGuard sink("QOR_AUDIO_SINK", "fakesink sync=true");
    const QString path = file("full.wav");
    test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "3", "sine",
                          "1000", "norm", "-0.1"});
    SoundLibrary library;
    ASSERT_TRUE(library.init(44100, 128, 10));
    // The spectrum is switched on for the library before the stream is opened.
    library.setSpectrumActive(true);
    auto stream = library.openStream(path);
    ASSERT_NE(stream, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000);
    EXPECT_EQ(stream->currentLevels().left, 0); // nothing heard before it plays
    ASSERT_TRUE(stream->play());
    // 400 ms of playback gives the analyser sound to describe at the current time.
    QTest::qWait(400);
    const auto levels = stream->currentLevels();
    EXPECT_GT(levels.left, 0.9);
    EXPECT_GT(levels.right, 0.9);
    const auto spectrum = stream->spectrum();
    const auto bin = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    // The peak bin should be 1000 Hz × kFftSize / 44100, within one bin.
    EXPECT_NEAR(double(bin), 1000.0 * SoundAnalyser::kFftSize / 44100, 1);
    // Near full scale, the peak bin fills at least 95% of kFullPanel.
    EXPECT_GT(spectrum[std::size_t(bin)], 0.95f * SoundAnalyser::kFullPanel);

    // Turning the spectrum off on the stream leaves every bin at zero straight away.
    stream->setSpectrumActive(false);
    const auto off = stream->spectrum();
    EXPECT_EQ(*std::max_element(off.begin(), off.end()), 0);
    // Pausing drops the levels to zero instead of holding the last values.
    stream->setPaused(true);
    EXPECT_EQ(stream->currentLevels().left, 0);
}

TEST_F(SoundLibraryTest, FilesThatCannotPlay) {
    const QString wav = file("unused.wav");
    auto library = capturingLibrary(wav);
    // A missing file fails in openStream itself with a null stream, whereas undecodable content
    // gives a stream that fails later.
    EXPECT_EQ(library->openStream(file("missing.mp3")), nullptr);
    EXPECT_EQ(library->lastError(), SoundError::FileNotFound);
    EXPECT_EQ(library->lastErrorText(), "File not found");

    // 4000 bytes of 'x' under an .mp3 name; the extension alone does not make the file decodable.
    test::writeFile(file("text.mp3"), QByteArray(4000, 'x'));
    auto stream = library->openStream(file("text.mp3"));
    ASSERT_NE(stream, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Failed), 10'000);
    EXPECT_EQ(stream->error(), SoundError::FileFormat);
    EXPECT_FALSE(stream->play());
    // A refused play replaces the stream's error with Play.
    EXPECT_EQ(stream->error(), SoundError::Play);

    // A WAV file whose format tag nothing knows: GStreamer cannot tell what it holds.
    QByteArray unknownCodec = test::readFile(file("sine.wav"));
    // Bytes 20 and 21 hold the little-endian format tag of the WAV fmt chunk.
    unknownCodec[20] = 0x42;
    unknownCodec[21] = 0x42;
    test::writeFile(file("codec.wav"), unknownCodec);
    stream = library->openStream(file("codec.wav"));
    ASSERT_NE(stream, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Failed), 10'000);
    // Whether wavparse's "cannot determine type" or decodebin's general error reaches the bus
    // first is up to GStreamer's threads.
    EXPECT_TRUE(stream->error() == SoundError::FileFormat || stream->error() == SoundError::FileBad)
        << int(stream->error());
}

TEST_F(SoundLibraryTest, NoOutputDeviceIsAnOutputError) {
    // No sound server and no ALSA card: every output type must fail, not fake success.
    test::EnvGuard noOverride("QOR_AUDIO_SINK", "");
    test::EnvGuard noPulse("PULSE_SERVER", "unix:/nonexistent/pulse");
    test::EnvGuard noPipeWire("PIPEWIRE_REMOTE", "/nonexistent/pipewire");
    const QString emptyAlsaConfig = file("asound.conf");
    test::writeFile(emptyAlsaConfig, "");
    test::EnvGuard noAlsa("ALSA_CONFIG_PATH", QFile::encodeName(emptyAlsaConfig));
    // Output types 0, 1 and 2 are each tried with a fresh library; ConfigurationOnlyBeforeInit
    // shows that 3 is rejected.
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        SoundLibrary library;
        ASSERT_TRUE(library.setOutput(type));
        EXPECT_FALSE(library.init(44100, 128, 10));
        EXPECT_EQ(library.lastErrorText(), "Error initializing output device");
        // A failed init leaves the library uninitialised, so openStream still refuses.
        EXPECT_EQ(library.openStream(file("sine.wav")), nullptr);
        EXPECT_EQ(library.lastError(), SoundError::Uninitialised);
    }
}

TEST_F(SoundLibraryTest, StartUpFromTheSettings) {
    const QString ini = file("QOR.ini");
    // OutputRate is an index into a rate table; here 3 gives 11025 Hz.
    test::writeFile(ini, "[System]\nOutputType=0\nOutputDriver=5\nOutputRate=3\n");
    {
        SoundLibrary library;
        // nullopt means startup succeeded.
        EXPECT_EQ(startSound(library, IniFile(ini)), std::nullopt);
        EXPECT_EQ(library.output(), 0);
        EXPECT_EQ(library.driver(), 5);
        EXPECT_EQ(library.mixRate(), 11025);
    }
    // An index outside the table is not used as one.
    test::writeFile(ini, "[System]\nOutputType=9\nOutputRate=-4\n");
    {
        SoundLibrary library;
        EXPECT_EQ(startSound(library, IniFile(ini)), std::nullopt);
        // The out-of-range OutputType 9 and OutputRate -4 fall back to output 1 and 44100 Hz.
        EXPECT_EQ(library.output(), 1);
        EXPECT_EQ(library.mixRate(), 44100);
    }
    test::EnvGuard noOutput("QOR_AUDIO_SINK", "");
    test::EnvGuard noPulse("PULSE_SERVER", "unix:/nonexistent/pulse");
    SoundLibrary library;
    // With no override and no reachable sound server, init fails, and startSound returns a caption
    // and text describing the failure.
    const auto failure = startSound(library, IniFile(ini));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->caption, "FSOUND_Init");
    EXPECT_EQ(failure->text, "Error initializing output device");
}

TEST(SoundLibrary, ConfigurationOnlyBeforeInit) {
    test::EnvGuard sink("QOR_AUDIO_SINK", "fakesink");
    SoundLibrary::initialiseGStreamer();
    SoundLibrary library;
    // 3 is not a valid output type, so it is rejected even before init.
    EXPECT_FALSE(library.setOutput(3));
    EXPECT_EQ(library.lastError(), SoundError::InvalidParam);
    ASSERT_TRUE(library.init(48000, 128, 10));
    EXPECT_EQ(library.mixRate(), 48000);
    // After init, every setOutput is refused until close.
    EXPECT_FALSE(library.setOutput(1));
    EXPECT_EQ(library.lastErrorText(),
              "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first");
    library.close();
    EXPECT_TRUE(library.setOutput(1));
    // QList::value returns an empty string for an index past the end of the list.
    EXPECT_EQ(library.driverNames().value(99), "");
}

TEST(SoundLibrary, ErrorTextsAndVersionCheck) {
    EXPECT_EQ(soundErrorText(0), "No errors");
    EXPECT_EQ(soundErrorText(SoundError::FileFormat), "Unknown file format");
    // 18 is the highest code with its own text; 19 and negative codes give "Unknown error".
    EXPECT_EQ(soundErrorText(18), "Required Mediaplayer codec is not installed");
    EXPECT_EQ(soundErrorText(19), "Unknown error");
    EXPECT_EQ(soundErrorText(-1), "Unknown error");

    SoundLibrary::initialiseGStreamer();
    // With no arguments, the check uses the GStreamer that is running. With arguments it reports a
    // mismatch only when the given version is older than 1.20; a later major version such as 2.0
    // passes.
    EXPECT_EQ(SoundLibrary::versionMismatch(), std::nullopt);
    EXPECT_EQ(SoundLibrary::versionMismatch(1, 18),
              "API version 1.20 is newer than DLL version 1.18");
    EXPECT_EQ(SoundLibrary::versionMismatch(1, 20), std::nullopt);
    EXPECT_EQ(SoundLibrary::versionMismatch(2, 0), std::nullopt);
}

} // namespace
