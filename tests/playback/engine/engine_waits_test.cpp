// Commands that arrive while playback waits for a stream to connect or a track to fade out:
// whatever they do to the lists and the queue, the waiting command carries on safely or gives
// way.

#include "core/language.h"
#include "enginefixture.h"

#include <QTest>

using namespace qor;
using namespace qor::test;

namespace {

using EngineWaits = EngineFixture;

// Each case starts the station on the second tab and closes a tab from inside its connect wait;
// the engine must still end up playing, and the current-tab index must follow the close: closing
// tab 0 while the station's tab is 1 moves that list to index 0, so playingTab is 0, while closing
// the station's own tab leaves -1.
TEST_F(EngineWaits, APlaylistClosedWhileItsStationConnects) {
    struct Case {
        const char* name;
        int closedTab;
        bool byNext; // the station is started by Next from another station
        int playingTab;
    };
    const Case cases[] = {
        {"the station's tab closed", 1, false, -1},
        {"the tab before it closed", 0, false, 0},
        {"the station's tab closed, after Next", 1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for every case, after the previous case's clean-up at the end of the
        // loop has stopped playback and closed the tabs past the first.
        SetUp();
        // The step makes the chosen tab active, closes it, keeps the index closeActive returns as
        // the current tab, and only then lets the stream connect, so the waiting command resumes
        // after the edit.
        const auto closeTab = [this, &c](FakeStream& stream) {
            tabs.setActiveIndex(c.closedTab);
            state.PlsCur = tabs.closeActive(state.PlsCur);
            stream.becomeReady();
        };
        // A second station is appended to tab 1 and the first one is played, so Next goes from
        // station to station and the tab closes during the second station's wait.
        if (c.byNext) {
            tabs.list(1)->append({QStringLiteral("http://127.0.0.1:1/two|Two|||||")});
            duringNextWait([](FakeStream& stream) { stream.becomeReady(); });
            engine.playEntry(1, 0);
            ASSERT_TRUE(engine.isPlaying());
            duringNextWait(closeTab);
            engine.PlayNextTrack();
        } else {
            duringNextWait(closeTab);
            engine.playEntry(1, 0);
        }
        EXPECT_TRUE(engine.isPlaying());
        EXPECT_EQ(state.PlsCur, c.playingTab);
        // Playback is stopped before the extra tabs are closed.
        engine.default_state();
        while (tabs.count() > 1) {
            tabs.setActiveIndex(1);
            state.PlsCur = tabs.closeActive(state.PlsCur);
        }
    }
}

// Both edits come from a 5 ms timer that fires while the target entry waits for the playing track
// to fade out: removing the target must leave the engine idle with that file never started, while
// inserting a line before it only moves it down a row.
TEST_F(EngineWaits, AListEditedWhileTheTrackBeforeFadesOut) {
    IniFile settings = config();
    settings.writeBool(u"Fading effect", u"General", true);
    settings.writeBool(u"Fading effect", u"BetweenTracks", true);
    engine.playEntry(0, 0);
    ASSERT_TRUE(engine.isPlaying());
    // The double-clicked line goes while the playing track fades out: playback stops there.
    QTimer::singleShot(5, &engine, [this] { tabs.list(0)->remove({2}); });
    engine.playEntry(0, 2);
    EXPECT_TRUE(idle());
    EXPECT_EQ(tabs.list(0)->size(), 2);
    // view.started holds the file of every track whose texts were shown, so file c must not appear
    // in it.
    for (const QString& started : view.started)
        EXPECT_NE(started, file("c"));
    // Lines put before it move it down: it still starts.
    engine.playEntry(0, 0);
    // With rows a and b left, inserting a copy of row 0 at row 0 gives a, a, b: the requested b
    // moves from row 1 to row 2 and must still be the one that starts.
    QTimer::singleShot(5, &engine, [this] { tabs.list(0)->insert(0, {tabs.list(0)->entry(0)}); });
    engine.playEntry(0, 1);
    EXPECT_EQ(state.CurrentTrack.FileName, file("b"));
}

// The queue holds a station and then file b; each case starts the station from the queue and edits
// the queue while the station connects, and keepsB states whether b is still queued afterwards.
TEST_F(EngineWaits, TheQueueEditedWhileAQueuedStationConnects) {
    using Command = std::function<void(PlaybackEngine&)>;
    struct Case {
        const char* name;
        Command start;
        Command edit;
        bool keepsB; // the queue's second entry is still queued afterwards
    };
    const Command startQueue = [](PlaybackEngine& e) { e.startQueue(); };
    const Case cases[] = {
        {"cleared, from Start queue", startQueue, [](PlaybackEngine& e) { e.clearQueue(); }, false},
        {"cleared, from Play", [](PlaybackEngine& e) { e.play(); },
         [](PlaybackEngine& e) { e.clearQueue(); }, false},
        {"the station removed", startQueue, [](PlaybackEngine& e) { e.removeQueued(0); }, true},
        {"a track put before it", [](PlaybackEngine& e) { e.playQueued(0); },
         [](PlaybackEngine& e) { e.moveQueued(1, 0); }, true},
    };
    const QString b = tabs.list(0)->entry(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.Ochered = {station(), b};
        tabs.list(0)->select(0, QItemSelectionModel::ClearAndSelect);
        // The edit runs inside the station's connect wait, before becomeReady lets the start
        // finish.
        duringNextWait([this, &c](FakeStream& stream) {
            c.edit(engine);
            stream.becomeReady();
        });
        c.start(engine);
        EXPECT_TRUE(engine.isPlaying());
        EXPECT_EQ(state.Ochered, c.keepsB ? QStringList{b} : QStringList{});
        // Stopping here makes the next case open a new stream, whose wait runs that case's edit.
        engine.default_state();
    }
}

// Next from the first station waits for the second one; file c is queued during that wait, and
// Next must still finish with the station it was waiting for while c stays queued for the turn
// after.
TEST_F(EngineWaits, NextKeepsWhatWasQueuedDuringItsWaitForItsTurn) {
    tabs.list(1)->append({QStringLiteral("http://127.0.0.1:1/two|Two|||||")});
    duringNextWait([](FakeStream& stream) { stream.becomeReady(); });
    engine.playEntry(1, 0);
    ASSERT_TRUE(engine.isPlaying());
    const QString queued = tabs.list(0)->entry(2);
    duringNextWait([&](FakeStream& stream) {
        state.Ochered = {queued};
        stream.becomeReady();
    });
    engine.PlayNextTrack();
    EXPECT_EQ(state.CurrentTrack.FileName, QStringLiteral("http://127.0.0.1:1/two"));
    EXPECT_EQ(state.Ochered, QStringList{queued});
}

// Once shutDown has run, PlayTrack must return false and leave no stream open.
TEST_F(EngineWaits, NoTrackStartsOnceThePlayerCloses) {
    engine.shutDown();
    EXPECT_FALSE(engine.PlayTrack(file("a")));
    EXPECT_TRUE(idle());
}

// The stop comes inside the connection wait: PlayTrack returns false with no stream alive, no
// error shown and the pause button hidden.
TEST_F(EngineWaits, StopEndsAConnectionAtOnceAndQuietly) {
    duringNextWait([this](FakeStream&) { engine.stop(); });
    EXPECT_FALSE(engine.PlayTrack(station()));
    EXPECT_TRUE(idle());
    EXPECT_TRUE(sound.alive.isEmpty());
    EXPECT_TRUE(view.errors.isEmpty());
    EXPECT_FALSE(view.pauseVisible);
}

// A reconnect is left running for 120 ms before the stream drops for good; the engine must end
// idle, show the stream error as the running string, hide pause and visualisation, and keep none
// of its own timers running.
TEST_F(EngineWaits, AStationThatDropsForGoodEndsInTheIdleStateWithTheError) {
    duringNextWait([](FakeStream& stream) { stream.becomeReady(); });
    engine.playEntry(1, 0);
    ASSERT_TRUE(engine.isPlaying());
    ASSERT_TRUE(view.pauseVisible);
    sound.last->startReconnecting();
    QTest::qWait(120);
    sound.last->dropForGood();
    ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, 5000));
    EXPECT_EQ(view.runningString(), uiText(texts::Main::AudioStreamError));
    EXPECT_FALSE(view.pauseVisible);
    EXPECT_FALSE(view.visualisationActive);
    // Each QTimer child still active fails on its own, named by its objectName.
    for (const QTimer* timer : engine.findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
}

// The saved state points to row 0 of tab 1, the station, at 5000 ms with fading on; a file handed
// over during the station's connect wait must take over and start at the engine's full volume, not
// at a faded level.
TEST_F(EngineWaits, AFileHandedOverAtStartWinsOverTheResumedTrack) {
    IniFile settings = config();
    settings.writeBool(u"Fading effect", u"General", true);
    settings.writeInteger(u"Current Track", u"TrackID", 0);
    settings.writeInteger(u"Current Track", u"Time", 5000);
    settings.writeInteger(u"Playlists", u"PlsCur", 1);

    // The station of the last run is resuming when another copy hands over a file.
    duringNextWait([this](FakeStream&) { engine.OpenTrack(file("c"), false); });
    engine.resumeAtStart(false);
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_EQ(state.CurrentTrack.FileName, file("c"));
    EXPECT_EQ(sound.last->volume(), engine.volume()) << "the handed-over file starts heard";

    // A file handed over before the resume ran.
    settings.writeInteger(u"Current Track", u"TrackID", 0);
    settings.writeInteger(u"Playlists", u"PlsCur", 0);
    engine.OpenTrack(file("b"), false);
    engine.resumeAtStart(false);
    EXPECT_EQ(state.CurrentTrack.FileName, file("b"));
    EXPECT_EQ(sound.last->volume(), engine.volume());
    EXPECT_EQ(settings.readInteger(u"Current Track", u"TrackID", 0), -1);
}

} // namespace
