/*
 * afterEnd turns an EndOfTrack description into a Decision, an action plus a line for PlayLine,
 * with no player involved. nextLine, previousLine and the queue functions work on a PlayerState.
 * The table shows the queue taking precedence over list order, and shows the stop variants chosen
 * by mode and by whether the track is in the list.
 */
#include "playback/playorder.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::playorder;

namespace {

// A playing list of 5 lines, the track at line 2, nothing queued: each case changes a little.
EndOfTrack middle() {
    return {.hasPlayingList = true, .position = 2, .lineCount = 5};
}

TEST(PlayOrder, RulesAfterATrackEnds) {
    struct Case {
        const char* name;
        EndOfTrack track;
        Action action;
        qsizetype line = -1;
    };
    auto with = [](auto change) {
        EndOfTrack t = middle();
        change(t);
        return t;
    };
    const Case cases[] = {
        {"normal: the next line", middle(), Action::PlayLine, 3},
        {"normal, last line: stop",
         with([](EndOfTrack& t) { t.position = 4, t.lastLineIsTrack = true; }),
         Action::StopAndClearTrayTime},
        {"the same file again at the end: stop after its first place",
         with([](EndOfTrack& t) { t.lastLineIsTrack = true; }), Action::StopAndClearTrayTime},
        {"repeat playlist wraps", with([](EndOfTrack& t) {
             t.position = 4, t.lastLineIsTrack = true, t.mode = PlayMode::RepeatPlaylist;
         }),
         Action::PlayLine, 0},
        {"repeat playlist in the middle goes on",
         with([](EndOfTrack& t) { t.mode = PlayMode::RepeatPlaylist; }), Action::PlayLine, 3},
        {"one track", with([](EndOfTrack& t) { t.mode = PlayMode::OneTrack; }), Action::Stop},
        {"repeat track", with([](EndOfTrack& t) { t.mode = PlayMode::RepeatTrack; }),
         Action::Replay},
        {"random", with([](EndOfTrack& t) { t.mode = PlayMode::Random; }), Action::PlayRandomLine},
        {"LastTrack stops the list", with([](EndOfTrack& t) { t.lastTrack = true; }),
         Action::StopAfterQueue},
        {"the queue comes first", with([](EndOfTrack& t) { t.queueEmpty = false; }),
         Action::PlayQueueFirst},
        {"the queue over repeat playlist at the end", with([](EndOfTrack& t) {
             t.position = 4, t.mode = PlayMode::RepeatPlaylist, t.queueEmpty = false;
         }),
         Action::PlayQueueFirst},
        {"track not in the list: stop", with([](EndOfTrack& t) { t.position = -1; }), Action::Stop},
        {"track not in the list, repeat track: waits",
         with([](EndOfTrack& t) { t.position = -1, t.mode = PlayMode::RepeatTrack; }),
         Action::None},
        {"from the queue, more queued", {.queueEmpty = false}, Action::PlayQueueFirst},
        {"from the queue, random, more queued",
         {.mode = PlayMode::Random, .queueEmpty = false},
         Action::PlayRandomQueued},
        {"from the queue, random, last queued",
         {.mode = PlayMode::Random, .queueEmpty = false, .lastTrack = true},
         Action::PlayQueueFirst},
        {"queue played out", {.lastTrack = true}, Action::Stop},
        {"from the queue, one track",
         {.mode = PlayMode::OneTrack, .queueEmpty = false},
         Action::Stop},
        {"from the queue, repeat track",
         {.mode = PlayMode::RepeatTrack, .queueEmpty = false},
         Action::Replay},
        {"last queued, repeat playlist",
         {.mode = PlayMode::RepeatPlaylist, .queueEmpty = false, .lastTrack = true},
         Action::StopAndClearTrayTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decision decision = afterEnd(c.track);
        EXPECT_EQ(decision.action, c.action);
        // Only PlayLine carries a line worth checking.
        if (c.action == Action::PlayLine) {
            EXPECT_EQ(decision.line, c.line);
        }
    }
}

TEST(PlayOrder, NextAndPreviousStopAtTheEndsAndForTheQueue) {
    PlayerState state;
    EXPECT_EQ(nextLine(state, 2, 5), 3);
    EXPECT_EQ(nextLine(state, 4, 5), -1);
    EXPECT_EQ(nextLine(state, -1, 5), -1);
    EXPECT_EQ(previousLine(state, 2), 1);
    EXPECT_EQ(previousLine(state, 0), -1);
    state.an_next_prev_prop = true;
    EXPECT_EQ(nextLine(state, 2, 5), -1);
    EXPECT_EQ(previousLine(state, 2), -1);
    state.an_next_prev_prop = false;
    state.Ochered = {"q"};
    EXPECT_EQ(nextLine(state, 2, 5), -1);
    EXPECT_EQ(previousLine(state, 2), -1);
}

// Adding to the queue clears LastTrack. Taking an entry while another is still queued leaves
// LastTrack false, but taking the only entry sets both LastTrack and an_next_prev_prop.
TEST(PlayOrder, QueueBookkeeping) {
    PlayerState state;
    state.LastTrack = true;
    enqueue(state, "/a.mp3|A");
    enqueue(state, "/b.mp3|B");
    EXPECT_FALSE(state.LastTrack);
    takeFromQueue(state, 0);
    EXPECT_EQ(state.Ochered, QStringList{"/b.mp3|B"});
    EXPECT_FALSE(state.LastTrack);
    // dequeue matches only a whole text, ignoring case; with its last argument false it returns
    // false even for a matching entry.
    EXPECT_FALSE(dequeue(state, "/x.mp3", true, true));
    EXPECT_TRUE(dequeue(state, "/B.MP3|b", true, true)); // whole text, any case
    EXPECT_TRUE(state.Ochered.isEmpty());

    enqueue(state, "/a.mp3|A");
    EXPECT_FALSE(dequeue(state, "/a.mp3|A", true, false)); // from the queue: no question
    enqueue(state, "/a.mp3|A");
    // clearQueue empties the queue even when it returns false, as the next call finds nothing. In
    // these calls, true came only for a non-empty queue with true passed.
    EXPECT_FALSE(clearQueue(state, false));
    EXPECT_FALSE(clearQueue(state, true)); // already empty
    enqueue(state, "/a.mp3|A");
    EXPECT_TRUE(clearQueue(state, true));
    // continuePlaying with false sets LastTrack.
    continuePlaying(state, false);
    EXPECT_TRUE(state.LastTrack);
    enqueue(state, "/c.mp3");
    takeFromQueue(state, 0);
    EXPECT_TRUE(state.LastTrack);
    EXPECT_TRUE(state.an_next_prev_prop);
}

} // namespace
