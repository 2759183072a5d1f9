#pragma once

#include "playback/playerstate.h"

#include <QList>
#include <QString>

// What plays next: the rules of the end of a track, Next and Previous, and the queue's own
// bookkeeping, apart from the sound that carries them out.
namespace qor::playorder {

// Where the playing track stands when it has ended.
struct EndOfTrack {
    bool hasPlayingList = false;
    qsizetype position = -1;      // first line of the playing list that starts with the file name
    qsizetype lineCount = 0;      // lines in the playing list
    bool lastLineIsTrack = false; // the last line's file name is the track's
    PlayMode mode = PlayMode::Normal;
    bool queueEmpty = true;
    bool lastTrack = false; // LastTrack
};

enum class Action {
    None,
    Stop,
    StopAndClearTrayTime,
    StopAfterQueue, // stop, and the queue's flag and the tray time are cleared too
    PlayLine,       // line of the playing list
    PlayRandomLine, // any line of the playing list, the current one included
    Replay,         // the same file again
    PlayQueueFirst, // the playing list is forgotten first
    PlayRandomQueued,
};

struct Decision {
    Action action = Action::None;
    qsizetype line = -1; // for PlayLine
};

// The first rule that applies to a track that has ended: the playing list's rules first (they
// all want an empty queue), then the queue's.
Decision afterEnd(const EndOfTrack& track);

// The line Next (Previous) starts: the one after (before) position, when the queue is empty and
// Next and Previous are not resting after a played-out queue; -1 for none.
qsizetype nextLine(const PlayerState& state, qsizetype position, qsizetype lineCount);
qsizetype previousLine(const PlayerState& state, qsizetype position);

// A queued entry that has started: out of the queue, and the flags say whether that emptied it
// (Next and Previous rest only after the queue played in its order, not after Play or a random
// pick).
void takeFromQueue(PlayerState& state, qsizetype index, bool inQueueOrder = true);

// Add to queue; the user wants the queue to play on past the current track.
void enqueue(PlayerState& state, const QString& entry);
// Remove from queue and Clear queue. True when the continue-playing question is to be asked:
// the queue had entries, has none now, and a track is playing (from a list, for a removal).
bool dequeue(PlayerState& state, const QString& entry, bool playing, bool hasPlayingList);
bool clearQueue(PlayerState& state, bool playing);
// The answer to the question: No stops after the current track.
void continuePlaying(PlayerState& state, bool yes);

} // namespace qor::playorder
