// The playback engine run headless: short generated tracks played in real time to a silent
// output, streams from a real Icecast server, and a view that records what would be shown.

#include "core/config.h"
#include "engineview.h"
#include "netservers.h"
#include "playback/playbackengine.h"
#include "playlist/filetags.h"
#include "playlist/playlisttabs.h"
#include "sound/soundlibrary.h"
#include "sound/soundstream.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Each test gets its own temporary home, sound library, player state, tabs, engine and recording
// view, while the sound files are made once per suite. Members are built in declaration order, so
// sound, state and tabs exist before the engine is given them.
class PlaybackEngineTest : public ::testing::Test {
protected:
    // Every track is a 44.1 kHz, 16-bit stereo 440 Hz sine that sox makes from no input. GStreamer
    // is initialised first, before any stream is opened.
    static void SetUpTestSuite() {
        SoundLibrary::initialiseGStreamer();
        s_dir = std::make_unique<QTemporaryDir>();
        // The four short tracks last 0.3 s each, so whole end-of-track sequences play out in about
        // a second.
        for (const char* name : {"a", "b", "c", "d"})
            test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16",
                                  s_dir->filePath(QString::fromLatin1(name) + ".wav"), "synth",
                                  "0.3", "sine", "440"});
        // The 6 s track keeps playing while a test gives commands, and it yields the "00:06"
        // length checked later.
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16",
                              s_dir->filePath("long.wav"), "synth", "6", "sine", "440"});
        // The copies give three different file names for the same sound, so lines that hold them
        // stay apart when the engine looks a track up by file name.
        for (const char* copy : {"long2.wav", "long3.wav"})
            QFile::copy(s_dir->filePath("long.wav"), s_dir->filePath(QString::fromLatin1(copy)));
    }
    // Destroying the QTemporaryDir removes the folder with every generated file.
    static void TearDownTestSuite() { s_dir.reset(); }
    static QString track(const QString& name) { return s_dir->filePath(name + ".wav"); }

    // Sound output must open before the engine can play. Fades start off, so the tests that check
    // fading switch them on themselves.
    void SetUp() override {
        ASSERT_TRUE(sound.init(44100, 32, 0));
        IniFile settings = config();
        settings.writeBool(u"Fading effect", u"General", false);
        // Records the stream's volume at the moment the view resets its displays. The fade tests
        // compare it with 0, or with the initial -1 when idle was never reached.
        view.onResetDisplays = [this] {
            // The stream may already be gone when the displays reset, and then the value is left
            // as it was.
            if (engine.stream())
                volumeAtIdle = engine.stream()->volume();
        };
        engine.setViews(view.views());
    }

    // The first tab holds these tracks, as entries.
    void setList(const QStringList& names) {
        QStringList entries;
        for (const QString& name : names)
            entries << ReadTags_Open(name.startsWith(u'/') ? name : track(name));
        tabs.list(0)->setEntries(entries);
    }
    // Runs the event loop until the engine holds no stream, or returns false after the time limit;
    // callers turn that into a failed assertion.
    bool waitUntilIdle(int ms = 10000) {
        return QTest::qWaitFor([&] { return engine.stream() == nullptr; }, ms);
    }
    // The file names of the tracks started, without their folder.
    QStringList started() const {
        QStringList names;
        for (const QString& path : view.started)
            names << QFileInfo(path).fileName();
        return names;
    }
    // Counts starts, not distinct tracks, so each replay of a track counts again.
    bool waitForStarts(qsizetype count, int ms = 10000) {
        return QTest::qWaitFor([&] { return view.started.size() >= count; }, ms);
    }

    test::TempHome home;
    SoundLibrary sound;
    PlayerState state;
    PlaylistTabs tabs;
    PlaybackEngine engine{sound, state, tabs};
    test::EngineView view;
    int volumeAtIdle = -1; // the stream's volume when the displays went idle
    static std::unique_ptr<QTemporaryDir> s_dir;
};

// The suite's folder exists only between SetUpTestSuite and TearDownTestSuite.
std::unique_ptr<QTemporaryDir> PlaybackEngineTest::s_dir;

// Each case plays from one line and compares the order of starts with the expected list. In "the
// same file twice", the list a, b, a, c is started at row 2. The engine finds that file at its
// first place, row 0, so b follows, then row 2's a again, and the pair repeats without end.
TEST_F(PlaybackEngineTest, WhatPlaysWhenATrackEnds) {
    struct Case {
        const char* name;
        QStringList list;
        qsizetype startRow;
        PlayMode mode;
        QStringList queued;
        QStringList expected; // every track started, the double-clicked one first
        bool endless = false; // goes on until stopped
    };
    // The repeat case starts at c on row 2, wraps to a and b and would go on, so it is stopped
    // after five starts.
    const Case cases[] = {
        {"normal", {"a", "b", "c"}, 0, PlayMode::Normal, {}, {"a", "b", "c"}},
        {"one track", {"a", "b", "c"}, 0, PlayMode::OneTrack, {}, {"a"}},
        {"repeat playlist at the last line",
         {"a", "b", "c"},
         2,
         PlayMode::RepeatPlaylist,
         {},
         {"c", "a", "b", "c", "a"},
         true},
        {"three queued play first, then stop",
         {"a", "b", "c"},
         0,
         PlayMode::Normal,
         {"d", "c", "b"},
         {"a", "d", "c", "b"}},
        {"the same file twice goes on after its first place",
         {"a", "b", "a", "c"},
         2,
         PlayMode::Normal,
         {},
         {"a", "b", "a", "b"},
         true},
    };
    // One fixture serves every case, so the recorded starts, the list, the mode and the queue are
    // reset each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.started.clear();
        setList(c.list);
        state.playMode = c.mode;
        state.Ochered.clear();
        for (const QString& name : c.queued)
            state.Ochered << ReadTags_Open(track(name));
        // Tab 0 at the case's row, as a double-click would start it.
        engine.playEntry(0, c.startRow);
        // Endless cases are stopped once enough tracks have started; the others must reach idle by
        // themselves.
        if (c.endless) {
            ASSERT_TRUE(waitForStarts(c.expected.size()));
            engine.stop();
        }
        ASSERT_TRUE(waitUntilIdle());
        QStringList expected;
        for (const QString& name : c.expected)
            expected << name + ".wav";
        // Only the first starts are compared, since an endless case may start one more track
        // before the stop takes hold.
        EXPECT_EQ(started().mid(0, expected.size()), expected);
        if (!c.endless) {
            // A case that ends by itself must start no track beyond those expected.
            EXPECT_EQ(view.started.size(), expected.size());
        }
        EXPECT_EQ(state.PlsCur, -1);
    }
}

TEST_F(PlaybackEngineTest, RepeatTrackAndRandomStayInTheirLines) {
    setList({"a", "b", "c"});
    state.playMode = PlayMode::RepeatTrack;
    engine.playEntry(0, 1);
    ASSERT_TRUE(waitForStarts(3));
    EXPECT_EQ(started().mid(0, 3), QStringList({"b.wav", "b.wav", "b.wav"}));

    view.started.clear();
    state.playMode = PlayMode::Random;
    engine.playEntry(0, 0);
    ASSERT_TRUE(waitForStarts(6));
    engine.stop();
    for (const QString& file : started())
        EXPECT_TRUE(QStringList({"a.wav", "b.wav", "c.wav"}).contains(file)) << file.toStdString();
}

// The 6 s tracks never end during the test, so every start here comes from a command.
TEST_F(PlaybackEngineTest, NextAndPreviousStopAtTheEnds) {
    setList({"long", "long2", "long3"});
    engine.PlayNextTrack(); // stopped: nothing
    EXPECT_TRUE(started().isEmpty());
    engine.playEntry(0, 2);
    ASSERT_TRUE(engine.isPlaying());
    engine.PlayNextTrack(); // last line
    // Next on the last line started nothing, so only the first start is counted.
    EXPECT_EQ(view.started.size(), 1);
    setList({"long", "a", "b"});
    engine.playEntry(0, 0);
    engine.PlayPrevious(); // first line
    // Previous on row 0 started nothing; the two starts are long.wav from row 2 and long.wav from
    // row 0.
    EXPECT_EQ(view.started.size(), 2);
    engine.PlayNextTrack();
    EXPECT_EQ(started().last(), "a.wav");
    engine.stop();
}

// While CheckPlaylist is unwritten, the missing line is removed and a status message is shown
// instead of a dialog. With the check switched off, the line stays and exactly one opening error
// is reported.
TEST_F(PlaybackEngineTest, MissingFileOnDoubleClick) {
    setList({"a", "/nowhere/gone.wav"});
    engine.playEntry(0, 1);
    EXPECT_EQ(tabs.list(0)->size(), 1);
    EXPECT_EQ(view.runningString(), "Файл не найден.");
    EXPECT_TRUE(view.errors.isEmpty());

    config().writeBool(u"Playlist", u"CheckPlaylist", false);
    setList({"a", "/nowhere/gone.wav"});
    engine.playEntry(0, 1);
    EXPECT_EQ(tabs.list(0)->size(), 2);
    ASSERT_EQ(view.errors.size(), 1);
    EXPECT_TRUE(view.errors[0].startsWith("Ошибка открытия: ")) << view.errors[0].toStdString();
}

TEST_F(PlaybackEngineTest, ClearingTheQueueAndAnsweringNoStopsAfterTheTrack) {
    setList({"a", "b", "c"});
    engine.playEntry(0, 0);
    tabs.list(0)->setCurrentRow(2);
    tabs.list(0)->select(2);
    engine.addToQueue();
    EXPECT_EQ(state.Ochered.size(), 1);
    view.answer = false;
    engine.clearQueue();
    EXPECT_EQ(view.questions, 1);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(started(), QStringList{"a.wav"});
}

// Pausing keeps the volume at 255. Resuming ramps from at most 3 back to 255 within 5 s.
TEST_F(PlaybackEngineTest, PauseNeverFadesAndResumeFadesIn) {
    config().writeBool(u"Fading effect", u"General", false);
    setList({"long"});
    engine.playEntry(0, 0);
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_EQ(engine.stream()->volume(), 255);
    // The visualisation draws with the engine's tick while the file plays, and sees the tone.
    EXPECT_TRUE(view.visualisationActive);
    // Two frames show that the engine's tick keeps feeding the visualisation, not that it was
    // drawn just once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.visualisationFrames >= 2; }, 2000));
    engine.setSpectrumActive(true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto spectrum = engine.spectrum();
            // Any band above 0.1 counts as the tone being seen once the spectrum is switched on.
            return *std::max_element(spectrum.begin(), spectrum.end()) > 0.1f;
        },
        2000));
    engine.pause();
    EXPECT_TRUE(engine.isPaused());
    EXPECT_EQ(engine.stream()->volume(), 255);
    EXPECT_FALSE(view.pauseVisible);

    engine.play(); // resumes, with a fade-in although fades are off
    EXPECT_FALSE(engine.isPaused());
    EXPECT_TRUE(view.pauseVisible);
    EXPECT_LE(engine.stream()->volume(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.stream()->volume() == 255; }, 5000));

    // Stopping with fades on: the volume is down to 0 when the idle state shows.
    config().writeBool(u"Fading effect", u"General", true);
    // The check on the next line needs stop to finish the fade and reach idle before it returns.
    engine.stop();
    EXPECT_EQ(volumeAtIdle, 0);
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_FALSE(view.visualisationActive);
}

// Setting the volume while muted clears the mute and ramps from near silence to the new level of
// 200.
TEST_F(PlaybackEngineTest, VolumeWhileMutedUnmutesWithAFadeIn) {
    setList({"long"});
    engine.playEntry(0, 0);
    engine.setMute(true);
    EXPECT_TRUE(engine.stream()->mute());
    EXPECT_EQ(view.runningString(), "Звук отключен");
    engine.setVolume(200);
    EXPECT_FALSE(engine.stream()->mute());
    EXPECT_LE(engine.stream()->volume(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.stream()->volume() == 200; }, 5000));
    engine.stop();
}

// The saved settings point at playlist 0, row 1 and 2500 ms. resumeAtStart(true) leaves playback
// off but still clears the saved track to -1, while false plays long.wav from near that time.
TEST_F(PlaybackEngineTest, ResumesTheSavedTrackUnlessGivenArguments) {
    setList({"a", "long"});
    tabs.setActiveIndex(0);
    IniFile settings = config();
    settings.writeInteger(u"Playlists", u"PlsCur", 0);
    settings.writeInteger(u"Current Track", u"TrackID", 1);
    settings.writeInteger(u"Current Track", u"Time", 2500);
    engine.resumeAtStart(true);
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(config().readInteger(u"Current Track", u"TrackID", 0), -1);

    settings.writeInteger(u"Current Track", u"TrackID", 1);
    settings.writeBool(u"Fading effect", u"General", true);
    engine.resumeAtStart(false);
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_EQ(started(), QStringList{"long.wav"});
    // At least 2400 ms shows that playback began near the saved 2500 ms, not at 0.
    EXPECT_GE(engine.stream()->timeMs(), 2400);
    EXPECT_LE(engine.stream()->volume(), 3); // fading in from silence
    EXPECT_EQ(config().readInteger(u"Current Track", u"TrackID", 0), -1);

    // Saving writes the row and the time back into the settings.
    engine.saveCurrentTrack();
    EXPECT_EQ(config().readInteger(u"Current Track", u"TrackID", -1), 1);
    EXPECT_GE(config().readInteger(u"Current Track", u"Time", 0), 2400);
    engine.shutDown();
}

// An MP3 without the header frame that states its length, as many older files are: GStreamer
// measures it only once it plays, and the position bar gets its length then.
TEST_F(PlaybackEngineTest, AnMp3WithoutALengthFrameGetsItsLengthWhilePlaying) {
    // Made from the 6 s WAV, so the length found while playing must exceed 5000 ms.
    const QString mp3 = s_dir->filePath("bare.mp3");
    // lame's -t writes no info frame, which leaves the length unknown until the file plays.
    test::runTool("lame", {"--quiet", "-t", "-b", "128", track("long"), mp3});
    setList({mp3});
    engine.playEntry(0, 0);
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.positionMaximum > 5000; }, 5000))
        << "the length: " << view.positionMaximum << " ms";
    engine.stop();
}

// With true the file is only added. With false it is played, reusing a line that already holds it
// or adding one otherwise. A missing file adds nothing.
TEST_F(PlaybackEngineTest, OpenTrackAddsAndPlays) {
    setList({"a"});
    engine.OpenTrack(track("long"), true); // only added
    EXPECT_EQ(tabs.list(0)->size(), 2);
    EXPECT_FALSE(engine.isPlaying());
    engine.OpenTrack(track("long"), false); // listed already: played, not added again
    EXPECT_EQ(tabs.list(0)->size(), 2);
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_EQ(state.CurrentTrack.PLString, tabs.list(0)->entry(1));
    // The length of the 6 s file, as minutes and seconds.
    EXPECT_EQ(state.CurrentTrack.Time, "00:06");
    EXPECT_EQ(state.PlsCur, 0);
    engine.OpenTrack(track("long2"), false);
    EXPECT_EQ(tabs.list(0)->size(), 3);
    EXPECT_EQ(started(), QStringList({"long.wav", "long2.wav"}));
    engine.OpenTrack(s_dir->filePath("missing.wav"), false);
    EXPECT_EQ(tabs.list(0)->size(), 3);

    // The .qorp file is read as one entry per CRLF-ended line and appended after the three tracks,
    // and it starts nothing new.
    const QString playlist = s_dir->filePath("mix.qorp");
    test::writeFile(playlist, "one\r\ntwo\r\n");
    engine.OpenTrack(playlist, false); // by the playlist options: appended
    EXPECT_EQ(tabs.list(0)->entries().mid(3), QStringList({"one", "two"}));
    EXPECT_EQ(view.started.size(), 2);
    engine.stop();
}

TEST_F(PlaybackEngineTest, ACommandDuringTheFadeOutWins) {
    config().writeBool(u"Fading effect", u"General", true);
    setList({"long", "long2"});
    engine.playEntry(0, 0);
    QTimer::singleShot(30, &engine, [&] { engine.playEntry(0, 1); });
    engine.stop(); // fading out when the double-click comes
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_EQ(state.CurrentTrack.FileName, track("long2"));
    EXPECT_EQ(volumeAtIdle, -1); // the stop never reached the idle state
    engine.shutDown();
}

// Listening and then closing yields a port on which nothing listens, so the connection is refused.
TEST_F(PlaybackEngineTest, AFailedStreamLeavesTheIdleStateWithoutADialog) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // PlayTrack reports the failure by returning false and showing a status message, with no error
    // dialog.
    EXPECT_FALSE(engine.PlayTrack(QStringLiteral("http://127.0.0.1:%1/live").arg(port)));
    EXPECT_EQ(view.runningString(), "Ошибка открытия потокового аудио");
    EXPECT_TRUE(view.errors.isEmpty());
    EXPECT_FALSE(engine.isPlaying());
}

// A 10 ms poll waits for the connecting message, which appears while PlayTrack is still waiting,
// and then double-clicks the local file. PlayTrack returns false, and the local track plays
// instead of the stream.
TEST_F(PlaybackEngineTest, ACommandDuringTheConnectWaitWins) {
    // A server that accepts and never answers: the stream stays connecting.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    setList({"long"});
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (view.runningStrings.contains("Соединение...")) {
            poll.stop();
            engine.playEntry(0, 0);
        }
    });
    poll.start(10);
    EXPECT_FALSE(
        engine.PlayTrack(QStringLiteral("http://127.0.0.1:%1/live").arg(silent.serverPort())));
    EXPECT_TRUE(view.runningStrings.contains("Соединение..."));
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_EQ(state.CurrentTrack.FileName, track("long"));
    EXPECT_FALSE(engine.stream()->isNetStream());
    engine.stop();
}

TEST_F(PlaybackEngineTest, StreamFromIcecast) {
    test::IcecastServer server;
    if (!server.running())
        GTEST_SKIP() << "icecast2 is needed (scripts/install-deps.sh)";
    test::runTool("lame", {"--quiet", "-b", "128", track("long"), s_dir->filePath("long.mp3")});
    // The source sends the encoded 6 s file to the /live mount.
    test::IcecastSource source(server, "/live", test::readFile(s_dir->filePath("long.mp3")), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.connected(); }, 5000));
    const QString address = server.url("/live");
    // Entries have seven '|'-separated fields. Here the address also fills the second field until
    // the server names the station; the fields from the fifth on are filled in from the stream.
    tabs.list(0)->setEntries({address + "|" + address + "||00:00|||"});
    engine.playEntry(0, 0);
    ASSERT_TRUE(engine.isPlaying());
    // Either status message is accepted, since the stream may already be buffering when playEntry
    // returns.
    EXPECT_TRUE(view.runningStrings.contains("Соединение...") ||
                view.runningStrings.contains("Буферизация..."));
    EXPECT_EQ(state.CurrentTrack.StationName, "Test Radio");
    EXPECT_EQ(tabs.list(0)->entry(0), address + "|Test Radio||00:00|128|44.1|Stereo");
    // A title change on the server must reach the running string within 10 s, joined with the
    // station name.
    ASSERT_TRUE(server.setTitle("/live", "Singer - Song"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view.runningString() == "Singer - Song (Test Radio)"; }, 10000))
        << view.runningString().toStdString();
    engine.stop();
}

} // namespace
