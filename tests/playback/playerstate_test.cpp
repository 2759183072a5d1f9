/*
 * Checks PlayerState on its own, without an engine. Play modes are written as fixed lowercase
 * texts and read back ignoring case; an unknown or empty text gives Normal. returnToIdle clears
 * the current track and PlsCur but keeps the station name, the queue and both flags. Queue lookups
 * match whole entry texts ignoring case, and list positions are found by file name, also ignoring
 * case.
 */
#include "playback/playerstate.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(PlayerState, PlayModeSettingTexts) {
    const std::pair<PlayMode, const char*> modes[] = {{PlayMode::Normal, "none"},
                                                      {PlayMode::OneTrack, "one_track"},
                                                      {PlayMode::RepeatTrack, "repeat_track"},
                                                      {PlayMode::RepeatPlaylist, "repeat_playlist"},
                                                      {PlayMode::Random, "random"}};
    for (const auto& [mode, text] : modes) {
        EXPECT_EQ(playModeSettingText(mode), text);
        EXPECT_EQ(playModeFromSetting(QString::fromLatin1(text)), mode);
    }
    // "Random" matches despite its capital letter.
    EXPECT_EQ(playModeFromSetting(u"Random"), PlayMode::Random);
    EXPECT_EQ(playModeFromSetting(u"shuffle"), PlayMode::Normal);
    EXPECT_EQ(playModeFromSetting(u""), PlayMode::Normal);
}

TEST(PlayerState, IdleKeepsStationQueueAndFlags) {
    PlayerState state;
    state.CurrentTrack = {
        "Artist", "Title", "03:00",    "mp3",   "128",
        "Stereo", "44.1",  "/m/a.mp3", "Radio", "/m/a.mp3|Artist|Title|03:00|128|44.1|Stereo",
        true};
    state.PlsCur = 2;
    state.Ochered = {"/m/b.mp3||||||"};
    state.LastTrack = true;
    state.an_next_prev_prop = true;
    // NetStream is cleared along with the rest of the track, while StationName survives.
    state.returnToIdle();
    EXPECT_TRUE(state.CurrentTrack.Artist.isEmpty());
    EXPECT_TRUE(state.CurrentTrack.FileName.isEmpty());
    EXPECT_TRUE(state.CurrentTrack.PLString.isEmpty());
    EXPECT_FALSE(state.CurrentTrack.NetStream);
    EXPECT_EQ(state.CurrentTrack.StationName, "Radio");
    EXPECT_EQ(state.PlsCur, -1);
    EXPECT_EQ(state.Ochered.size(), 1);
    EXPECT_TRUE(state.LastTrack);
    EXPECT_TRUE(state.an_next_prev_prop);
}

TEST(PlayerState, QueueAndPosition) {
    PlayerState state;
    state.Ochered = {"/m/A.mp3|A|T|01:00|||", "/m/b.mp3||||||"};
    // This entry differs from the queued one only in case, yet it still matches at index 0.
    EXPECT_EQ(state.queueIndexOf(u"/M/a.MP3|a|t|01:00|||"), 0);
    EXPECT_EQ(state.queueIndexOf(u"/m/b.mp3"), -1); // whole texts only

    const QList<QString> list = {"/m/x.mp3||||||", "/m/a.mp3|A|T|01:00|||",
                                 "/m/a.mp3|A|T|01:00|||"};
    EXPECT_EQ(state.currentPosition(list), -1); // nothing plays
    state.CurrentTrack.FileName = "/M/A.mp3";
    EXPECT_EQ(state.currentPosition(list), 1); // the first of two
}

} // namespace
