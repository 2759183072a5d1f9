#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace qor {

// The record of the playing track. All texts; empty when unknown.
struct CurrentTrackRecord {
    QString Artist;
    QString Title;
    QString Time;
    QString Format;
    QString Bitrate;
    QString ChannelMode;
    QString Samplerate;
    QString FileName;
    QString StationName;
    QString PLString;
    bool NetStream = false;
};

enum class PlayMode { Normal, OneTrack, RepeatTrack, RepeatPlaylist, Random };

// The play mode as the settings store it ("none", "one_track", ...); unknown texts read as
// normal play.
QString playModeSettingText(PlayMode mode);
PlayMode playModeFromSetting(QStringView text);

// What is playing, where it came from and what plays after it: one for the whole program,
// read and written on the UI thread only.
struct PlayerState {
    CurrentTrackRecord CurrentTrack;
    int PlsCur = -1; // the tab the track was started from; -1 for none
    PlayMode playMode = PlayMode::Normal;
    QList<QString> Ochered;         // the play queue: entry lines
    bool LastTrack = false;         // stop after the current track
    bool an_next_prev_prop = false; // the queue was played out: Next and Previous rest

    // Back to idle: the track's texts go, the station name, the queue and its flags stay.
    void returnToIdle();
    // Position of an entry in the queue, compared as whole texts without regard to case.
    qsizetype queueIndexOf(QStringView entry) const;
    // Where the current track stands in a list: the first entry that starts with its file name.
    qsizetype currentPosition(const QList<QString>& list) const;
};

} // namespace qor
