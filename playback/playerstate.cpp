/*
 * Maps play modes to and from their settings texts, and answers three questions on the shared
 * player state: going idle, where an entry sits in the queue, and where the current track stands
 * in a list.
 */
#include "playback/playerstate.h"

#include "playlist/entry.h"

#include <array>

namespace qor {

namespace {

constexpr std::array<QStringView, 5> kModeTexts = {u"none", u"one_track", u"repeat_track",
                                                   u"repeat_playlist", u"random"};

} // namespace

QString playModeSettingText(PlayMode mode) {
    return kModeTexts[std::size_t(mode)].toString();
}

PlayMode playModeFromSetting(QStringView text) {
    // The array is in PlayMode's order, so the index that matches is the mode; case is ignored, so
    // "Random" reads as random.
    for (std::size_t i = 0; i < kModeTexts.size(); ++i)
        if (text.compare(kModeTexts[i], Qt::CaseInsensitive) == 0)
            return PlayMode(i);
    return PlayMode::Normal;
}

void PlayerState::returnToIdle() {
    // Copied before the record is reset, so the station name outlives going idle.
    const QString station = CurrentTrack.StationName;
    CurrentTrack = CurrentTrackRecord();
    CurrentTrack.StationName = station;
    PlsCur = -1;
}

qsizetype PlayerState::queueIndexOf(QStringView entry) const {
    for (qsizetype i = 0; i < Ochered.size(); ++i)
        if (entry.compare(Ochered[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qsizetype PlayerState::currentPosition(const QList<QString>& list) const {
    if (CurrentTrack.FileName.isEmpty())
        return -1;
    return entry::prefixLookup(list, CurrentTrack.FileName);
}

} // namespace qor
