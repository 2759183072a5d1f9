/*
 * Decides what plays after a track ends and what Next and Previous start, and keeps the queue's
 * flags in step. It works only on the player state and an EndOfTrack snapshot, and the caller
 * carries the decision out. afterEnd tries the list's rules first and then the queue's.
 */
#include "playback/playorder.h"

namespace qor::playorder {

namespace {

// The first rule that matches wins. For example, position 2 of 5 lines in normal mode, with an
// empty queue and LastTrack unset, gives PlayLine 3; position 4 of 5 in RepeatPlaylist gives
// PlayLine 0. A None result lets afterEnd go on to the queue's rules.
Decision listRules(const EndOfTrack& t) {
    const bool repeatTrack = t.mode == PlayMode::RepeatTrack;
    const bool random = t.mode == PlayMode::Random;
    if (t.position < 0)
        return {!repeatTrack && t.queueEmpty ? Action::Stop : Action::None};
    const bool lastLine = t.position == t.lineCount - 1;
    if (!t.queueEmpty)
        return {};
    if (lastLine && t.mode == PlayMode::RepeatPlaylist)
        return {Action::PlayLine, 0};
    if (t.mode == PlayMode::OneTrack)
        return {Action::Stop};
    if (repeatTrack)
        return {Action::Replay};
    if (t.lastLineIsTrack && !random)
        return {Action::StopAndClearTrayTime};
    if (!lastLine && !random && !t.lastTrack)
        return {Action::PlayLine, t.position + 1};
    if (random && !t.lastTrack)
        return {Action::PlayRandomLine};
    return {};
}

Decision queueRules(const EndOfTrack& t) {
    const bool random = t.mode == PlayMode::Random;
    // Without a playing list, the one-track, repeat-track and stop-after-last rules come before
    // the queue. A random queued pick happens only in random mode, with no list and LastTrack
    // unset.
    if (!t.hasPlayingList) {
        if (t.mode == PlayMode::OneTrack)
            return {Action::Stop};
        if (t.mode == PlayMode::RepeatTrack)
            return {Action::Replay};
        if (t.lastTrack && t.mode == PlayMode::RepeatPlaylist)
            return {Action::StopAndClearTrayTime};
    }
    if (!random || t.lastTrack || t.hasPlayingList) {
        if (!t.queueEmpty)
            return {Action::PlayQueueFirst};
        return {t.lastTrack ? Action::StopAfterQueue : Action::None};
    }
    return {t.queueEmpty ? Action::None : Action::PlayRandomQueued};
}

} // namespace

Decision afterEnd(const EndOfTrack& track) {
    if (track.hasPlayingList) {
        if (const Decision list = listRules(track); list.action != Action::None)
            return list;
    } else if (track.mode != PlayMode::RepeatTrack && track.queueEmpty) {
        return {Action::Stop};
    }
    return queueRules(track);
}

qsizetype nextLine(const PlayerState& state, qsizetype position, qsizetype lineCount) {
    // The last line has no next: position 4 of 5 lines gives -1, and position 3 gives 4.
    if (state.an_next_prev_prop || !state.Ochered.isEmpty() || position < 0 ||
        position >= lineCount - 1)
        return -1;
    return position + 1;
}

qsizetype previousLine(const PlayerState& state, qsizetype position) {
    if (state.an_next_prev_prop || !state.Ochered.isEmpty() || position < 1)
        return -1;
    return position - 1;
}

void takeFromQueue(PlayerState& state, qsizetype index, bool inQueueOrder) {
    state.Ochered.removeAt(index);
    // An emptied queue makes the track that just started the last one to play.
    state.LastTrack = state.Ochered.isEmpty();
    if (inQueueOrder)
        state.an_next_prev_prop = state.Ochered.isEmpty();
}

void enqueue(PlayerState& state, const QString& entry) {
    state.Ochered.append(entry);
    state.LastTrack = false;
}

bool dequeue(PlayerState& state, const QString& entry, bool playing, bool hasPlayingList) {
    const qsizetype index = state.queueIndexOf(entry);
    if (index < 0)
        return false;
    state.Ochered.removeAt(index);
    // The question is asked only when this removal emptied the queue while a track from a list
    // plays.
    return state.Ochered.isEmpty() && playing && hasPlayingList;
}

bool clearQueue(PlayerState& state, bool playing) {
    const bool had = !state.Ochered.isEmpty();
    state.Ochered.clear();
    return had && playing;
}

void continuePlaying(PlayerState& state, bool yes) {
    state.LastTrack = !yes;
}

} // namespace qor::playorder
