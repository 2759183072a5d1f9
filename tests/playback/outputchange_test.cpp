// Changing the sound output while the engine plays on real GStreamer: the track goes on where
// it was, on the new output. What the new output would play is captured to a WAV file in real
// time (QOR_AUDIO_SINK), so its length tells where the track went on from.

#include "core/config.h"
#include "engineview.h"
#include "netservers.h"
#include "playback/outputchange.h"
#include "playback/playbackengine.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "sound/soundlibrary.h"
#include "sound/soundoutput.h"
#include "sound/soundstream.h"
#include "testsupport.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace qor;

namespace {

struct Capture {
    int rate = 0;
    double seconds = 0;
};

// The rate and length of what a capture output recorded: plain 16-bit stereo samples (a WAV
// writer loses what follows the seek that puts a resumed track back in place, now and then
// under load). The track is a 440 Hz tone, so its cycles per sample tell the rate it was
// played at, as one of the output's rates.
Capture readCapture(const QString& path) {
    const QByteArray bytes = test::readFile(path);
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
    const qsizetype frames = bytes.size() / 4;
    int cycles = 0;
    for (qsizetype i = 1; i < frames; ++i)
        cycles +=
            qFromLittleEndian(samples[2 * (i - 1)]) < 0 && qFromLittleEndian(samples[2 * i]) >= 0;
    if (cycles == 0)
        return {};
    const double rate = 440.0 * double(frames) / cycles;
    Capture capture;
    for (const int candidate : output::kMixRates)
        if (capture.rate == 0 || std::abs(candidate - rate) < std::abs(capture.rate - rate))
            capture.rate = candidate;
    capture.seconds = double(frames) / capture.rate;
    return capture;
}

// The dialogs of the change: errors recorded, and what the user does while one shows.
struct ChangeDialogs final : PlaybackDialogs {
    QStringList errors;
    std::function<void()> whileShown;
    void showError(const QString& caption, const QString& text) override {
        errors << caption + QStringLiteral(": ") + text;
        if (whileShown)
            whileShown();
    }
    bool askContinuePlaying(const QString&) override { return true; }
};

class OutputChangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SoundLibrary::initialiseGStreamer();
        s_dir = std::make_unique<QTemporaryDir>();
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", track(), "synth", "2.5",
                              "sine", "440"});
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    static QString track() { return s_dir->filePath("tone.wav"); }
    static QByteArray capturingSink(const QString& wav) {
        return "audioconvert ! audio/x-raw,format=S16LE ! filesink sync=true location=" +
               QFile::encodeName(wav);
    }

    void SetUp() override {
        ASSERT_TRUE(sound.init(44100, 128, 10));
        config().writeBool(u"Fading effect", u"General", false);
        engine.setViews(view.views());
    }
    void TearDown() override { engine.default_state(); }

    // Plays the track until it has played ms.
    bool playUntil(int ms) {
        return engine.PlayTrack(track()) &&
               QTest::qWaitFor([&] { return engine.stream() && engine.stream()->timeMs() >= ms; },
                               test::deadline(5000));
    }
    bool change(OutputSetting setting, int value) {
        return changeOutput(sound, engine, dialogs, setting, value);
    }

    test::TempHome home;
    SoundLibrary sound;
    PlayerState state;
    PlaylistTabs tabs;
    PlaybackEngine engine{sound, state, tabs};
    test::EngineView view;
    ChangeDialogs dialogs;
    static inline std::unique_ptr<QTemporaryDir> s_dir;
};

TEST_F(OutputChangeTest, ARateChangeGoesOnWhereTheFileWas) {
    test::EnvGuard sink("QOR_AUDIO_SINK", capturingSink(s_dir->filePath("before.raw")));
    ASSERT_TRUE(playUntil(800));
    const QString shown = view.runningString();
    const QString title = view.applicationTitle;
    const QPointer<const SoundStream> before = engine.stream();
    const int at = engine.stream()->timeMs();

    const QString after = s_dir->filePath("after.raw");
    test::EnvGuard newOutput("QOR_AUDIO_SINK", capturingSink(after));
    ASSERT_TRUE(change(OutputSetting::Rate, 22050));
    EXPECT_EQ(sound.mixRate(), 22050);
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_TRUE(before.isNull()); // closed, a new one plays
    EXPECT_FALSE(engine.isPaused());
    EXPECT_NEAR(engine.stream()->timeMs(), at, 100);
    EXPECT_EQ(view.runningString(), shown);
    EXPECT_EQ(view.applicationTitle, title);
    EXPECT_EQ(state.CurrentTrack.FileName, track());
    EXPECT_TRUE(view.pauseVisible);
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // The rest of the track, and only that, reaches the new output at its rate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.stream() == nullptr; }, 10000));
    const Capture heard = readCapture(after);
    EXPECT_EQ(heard.rate, 22050);
    EXPECT_NEAR(heard.seconds, 2.5 - at / 1000.0, 0.1);
}

TEST_F(OutputChangeTest, APausedTrackStaysPausedAtItsPlace) {
    ASSERT_TRUE(playUntil(500));
    engine.pause();
    const int at = engine.stream()->timeMs();
    ASSERT_TRUE(change(OutputSetting::Type, 1));
    EXPECT_EQ(sound.output(), 1);
    EXPECT_EQ(sound.driver(), 0);
    ASSERT_TRUE(engine.isPaused());
    EXPECT_EQ(view.playState, test::EngineView::PlayState::Paused);
    EXPECT_FALSE(view.pauseVisible);
    QTest::qWait(300); // paused means paused: no time passes
    EXPECT_NEAR(engine.stream()->timeMs(), at, 100);
    EXPECT_EQ(engine.stream()->volume(), engine.volume()); // audible once it plays on
    engine.play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.stream()->timeMs() > at + 200; }));
}

TEST_F(OutputChangeTest, NothingPlayingNothingStarts) {
    for (const auto& [setting, value] : {std::pair{OutputSetting::Rate, 48000},
                                         {OutputSetting::Type, 2},
                                         {OutputSetting::Device, 0}}) {
        ASSERT_TRUE(change(setting, value));
        EXPECT_TRUE(sound.initialised());
        EXPECT_EQ(engine.stream(), nullptr);
        EXPECT_TRUE(view.runningStrings.isEmpty());
    }
    EXPECT_EQ(sound.mixRate(), 48000);
    EXPECT_EQ(sound.output(), 2);
}

TEST_F(OutputChangeTest, AFailingOutputShowsTheErrorAndThePreviousOneComesBack) {
    ASSERT_TRUE(playUntil(500));
    const int at = engine.stream()->timeMs();
    const QString shown = view.runningString();
    // The new output cannot open; by the time the user has read why, the old one is there.
    auto broken = std::make_unique<test::EnvGuard>("QOR_AUDIO_SINK", "nosuchaudiosink");
    bool secondChange = true;
    dialogs.whileShown = [&] {
        broken.reset();
        secondChange = change(OutputSetting::Rate, 11025); // one change at a time
    };
    EXPECT_FALSE(change(OutputSetting::Rate, 22050));
    EXPECT_EQ(dialogs.errors, QStringList{"FSOUND_Init: Error initializing output device"});
    EXPECT_FALSE(secondChange);
    EXPECT_TRUE(sound.initialised());
    EXPECT_EQ(sound.mixRate(), 44100);
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_NEAR(engine.stream()->timeMs(), at, 100);
    EXPECT_EQ(view.runningString(), shown);

    // A configuration the library refuses ends the same way, with its own caption.
    dialogs.errors.clear();
    dialogs.whileShown = {};
    EXPECT_FALSE(change(OutputSetting::Type, 7));
    EXPECT_EQ(dialogs.errors,
              QStringList{"Initialization: An invalid parameter was passed to this function"});
    EXPECT_EQ(sound.output(), 0);
    EXPECT_TRUE(engine.isPlaying());
}

TEST_F(OutputChangeTest, AStreamOpensAgainAtItsLiveEdge) {
    test::IcecastServer server;
    if (!server.running())
        GTEST_SKIP() << "icecast2 is needed (scripts/install-deps.sh)";
    test::runTool("lame", {"--quiet", "-b", "128", track(), s_dir->filePath("tone.mp3")});
    test::IcecastSource source(server, "/live", test::readFile(s_dir->filePath("tone.mp3")), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.connected(); }, 5000));
    const QString address = server.url("/live");
    tabs.list(0)->setEntries({address + "|" + address + "||00:00|||"});
    engine.playEntry(0, 0);
    ASSERT_TRUE(engine.isPlaying());
    ASSERT_TRUE(server.setTitle("/live", "Singer - Song"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.runningString() == "Singer - Song (Test Radio)"; }, 10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return engine.stream()->timeMs() > 1500; }, test::deadline(5000)));
    const QPointer<const SoundStream> before = engine.stream();
    const QString title = view.applicationTitle;

    ASSERT_TRUE(change(OutputSetting::Rate, 48000));
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(engine.stream()->isNetStream());
    // A new connection from where the station is now: its clock starts again.
    EXPECT_LT(engine.stream()->timeMs(), 1000);
    EXPECT_EQ(view.runningString(), "Singer - Song (Test Radio)");
    EXPECT_EQ(view.applicationTitle, title);
    EXPECT_EQ(state.CurrentTrack.Artist, "Singer");
    EXPECT_EQ(state.CurrentTrack.Title, "Song");
    EXPECT_EQ(state.CurrentTrack.StationName, "Test Radio");
    // The next ticks keep the station's title rather than going back to the station's name.
    QTest::qWait(200);
    EXPECT_EQ(view.runningString(), "Singer - Song (Test Radio)");
}

} // namespace
