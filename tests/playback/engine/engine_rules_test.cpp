// Playback's rules on the scripted sound: the queue, the fades, the level bars, pausing.

#include "enginefixture.h"
#include "playlist/entry.h"
#include "playlist/trackadder.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace qor;
using namespace qor::test;

namespace {

using EngineRules = EngineFixture;

TEST_F(EngineRules, NextIntoTheQueueFadesOutBetweenTracks) {
    IniFile settings = config();
    settings.writeBool(u"Fading effect", u"General", true);
    settings.writeBool(u"Fading effect", u"BetweenTracks", true);
    engine.playEntry(0, 0);
    ASSERT_TRUE(engine.isPlaying());
    state.Ochered = {tabs.list(0)->entry(2)};
    engine.PlayNextTrack();
    EXPECT_EQ(state.CurrentTrack.FileName, file("c"));
    ASSERT_FALSE(sound.closedLowestVolumes.isEmpty());
    EXPECT_EQ(sound.closedLowestVolumes.first(), 0) << "the first track was faded out";
}

TEST_F(EngineRules, RemovingTheLastQueuedEntryAsksWhileAQueuedTrackPlays) {
    state.Ochered = {tabs.list(0)->entry(0), tabs.list(0)->entry(1)};
    engine.startQueue();
    ASSERT_TRUE(engine.isPlaying());
    ASSERT_EQ(state.PlsCur, -1);
    engine.removeQueued(0);
    EXPECT_EQ(view.questions, 1);
}

// A view may take only the parts it shows. The others stay silent, and the question a view
// without dialogs would be asked reads as Yes: the queued track plays on.
TEST_F(EngineRules, AViewMayTakeOnlyTheTransport) {
    struct Transport final : TransportView {
        QStringList shown;
        void showPlaying() override { shown << "playing"; }
        void showPaused(bool) override { shown << "paused"; }
        void showStopped() override { shown << "stopped"; }
        void showPauseButton(bool) override {}
        void setPlayPauseCaption(const QString&) override {}
        void setTaskbarState(Taskbar) override {}
        void setVolumeHint(const QString&) override {}
        void setMuteButton(bool) override {}
        void redrawLists() override {}
        void selectEntry(TrackList*, qsizetype) override {}
    } transport;
    engine.setViews({.transport = &transport});
    // The engine keeps the view past this test's end (its tear-down stops playback).
    const auto restoreViews = qScopeGuard([this] { engine.setViews(view.views()); });

    state.Ochered = {tabs.list(0)->entry(0), tabs.list(0)->entry(1)};
    engine.startQueue();
    ASSERT_TRUE(engine.isPlaying());
    engine.removeQueued(0);
    EXPECT_TRUE(engine.isPlaying());
    engine.pause();
    engine.stop();
    ASSERT_GE(transport.shown.size(), 3);
    EXPECT_EQ(transport.shown.last(3), QStringList({"playing", "paused", "stopped"}));
    EXPECT_TRUE(view.runningStrings.isEmpty());
    EXPECT_EQ(view.questions, 0);
}

TEST_F(EngineRules, ARandomQueuedStartLeavesNextAndPreviousAlone) {
    state.playMode = PlayMode::Random;
    state.Ochered = {tabs.list(0)->entry(0), tabs.list(0)->entry(1)};
    engine.startQueue();
    ASSERT_EQ(state.Ochered.size(), 1);
    ASSERT_FALSE(state.an_next_prev_prop);
    sound.last->reachEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.CurrentTrack.FileName == file("b"); }, 5000));
    EXPECT_TRUE(state.Ochered.isEmpty());
    EXPECT_TRUE(state.LastTrack);
    EXPECT_FALSE(state.an_next_prev_prop);
}

// A file the decoder measures only once it plays (an MP3 without a header frame stating its
// length): its length reaches the position bar as soon as it is known, and the track then ends
// by its time as any other.
TEST_F(EngineRules, ALengthKnownOnlyOnceTheFilePlaysReachesThePositionBar) {
    sound.onNextOpen = [](FakeStream& stream) { stream.setLength(0); };
    engine.playEntry(0, 0);
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_EQ(view.positionMaximum, 0);
    sound.last->setLength(8000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.positionMaximum == 8000; }, 5000));
    sound.last->setTime(8000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.CurrentTrack.FileName == file("b"); }, 5000));
}

TEST_F(EngineRules, LevelBarsShowPercent) {
    engine.playEntry(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.levelLeft != 0; }, 5000));
    EXPECT_EQ(view.levelLeft, 50);
    EXPECT_EQ(view.levelRight, 50);
}

TEST_F(EngineRules, APausedTitleStopsScrollingInTheTaskbar) {
    config().writeBool(u"RunString", u"Taskbar", true);
    duringNextWait([](FakeStream& stream) { stream.becomeReady(); });
    engine.playEntry(1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.taskbarScrolling; }, 5000));
    engine.pause();
    EXPECT_FALSE(view.taskbarScrolling);
    engine.play();
    EXPECT_TRUE(view.taskbarScrolling);
}

TEST(EngineOpen, APathNoEntryCanHoldIsRefusedAndTold) {
    TempHome home;
    FakeSound sound;
    PlayerState state;
    PlaylistTabs tabs;
    PlaybackEngine engine{sound, state, tabs};
    const QString path = home.file(QStringLiteral("a|b.mp3"));
    writeFile(path, {});
    QSignalSpy refused(&tabs.adder(), &TrackAdder::pathsRefused);
    engine.OpenTrack(path, false);
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(tabs.list(0)->size(), 0);
    EXPECT_FALSE(engine.isPlaying());
}

// Whatever makes another entry the playing one tells the lists, which work out the playing row
// when told and colour it: a file handed over by another copy while nothing plays (before
// anything has played, or after Stop) is shown as playing in the list it was found in or
// added to, and so is a paused track resumed from another tab.
TEST_F(EngineRules, TheListsAreToldOfEachNewPlayingEntry) {
    writeFile(file("d"), {});
    using Playing = std::pair<int, qsizetype>; // tab and row; -1 for none
    // As the playlist window works it out.
    const auto playingNow = [this] {
        const TrackList* list = tabs.list(state.PlsCur);
        if (!list || state.CurrentTrack.FileName.isEmpty())
            return Playing{-1, -1};
        return Playing{state.PlsCur,
                       entry::prefixLookup(list->entries(), state.CurrentTrack.FileName)};
    };
    Playing told{-2, -2};
    view.onRedrawLists = [&] { told = playingNow(); };
    const auto forget = qScopeGuard([this] { view.onRedrawLists = nullptr; });

    const struct {
        const char* step;
        std::function<void()> run;
        Playing playing;
    } steps[] = {
        {"a listed file handed over at first", [&] { engine.OpenTrack(file("b"), false); }, {0, 1}},
        {"stop", [&] { engine.stop(); }, {-1, -1}},
        {"a new file handed over after Stop", [&] { engine.OpenTrack(file("d"), false); }, {0, 3}},
        {"stop", [&] { engine.stop(); }, {-1, -1}},
        {"a file handed over to the second tab after Stop",
         [&] {
             tabs.setActiveIndex(1);
             engine.OpenTrack(file("a"), false);
         },
         {1, 1}},
        {"paused and resumed from the first tab",
         [&] {
             engine.pause();
             tabs.setActiveIndex(0);
             engine.play();
         },
         {0, 0}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        ASSERT_EQ(playingNow(), s.playing);
        EXPECT_EQ(engine.isPlaying(), s.playing.first >= 0);
        EXPECT_EQ(told, s.playing) << "the lists show an old playing entry";
    }
}

} // namespace
