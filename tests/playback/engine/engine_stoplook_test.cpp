// What playback shows once it stops: the play-state icon at rest and the visualisation off,
// however the stop came (the stop command, a paused track stopped, the end of the list, a
// failed start).

#include "enginefixture.h"

#include <QTest>

using namespace qor;
using namespace qor::test;

namespace {

using EngineStopLook = EngineFixture;
using PlayState = EngineView::PlayState;

TEST_F(EngineStopLook, TheStopCommandShowsRest) {
    engine.playEntry(0, 0);
    ASSERT_TRUE(engine.isPlaying());
    EXPECT_EQ(view.playState, PlayState::Playing);
    EXPECT_TRUE(view.visualisationActive);
    engine.stop();
    EXPECT_EQ(view.playState, PlayState::Stopped);
    EXPECT_FALSE(view.visualisationActive);
}

TEST_F(EngineStopLook, APausedTrackStoppedShowsRest) {
    engine.playEntry(0, 0);
    engine.pause();
    EXPECT_EQ(view.playState, PlayState::Paused);
    engine.stop();
    EXPECT_EQ(view.playState, PlayState::Stopped);
    EXPECT_FALSE(view.visualisationActive);
}

TEST_F(EngineStopLook, TheEndOfTheListShowsRest) {
    engine.playEntry(0, 2);
    ASSERT_TRUE(engine.isPlaying());
    sound.last->reachEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 5000));
    EXPECT_EQ(view.playState, PlayState::Stopped);
    EXPECT_FALSE(view.visualisationActive);
}

TEST_F(EngineStopLook, AStationThatCannotConnectShowsRest) {
    duringNextWait([](FakeStream& stream) { stream.failOpening(); });
    engine.playEntry(1, 0);
    EXPECT_TRUE(idle());
    EXPECT_EQ(view.playState, PlayState::Stopped);
    EXPECT_FALSE(view.visualisationActive);
}

} // namespace
