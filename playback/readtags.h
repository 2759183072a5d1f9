#pragma once

#include "playback/playerstate.h"
#include "sound/streaminfo.h"

#include <QList>
#include <QString>

namespace qor {

class TrackList;

// Where the texts of a starting track go: the main window, the taskbar, the tray and the
// external display implement it; tests record it.
class TrackTextsView {
public:
    virtual ~TrackTextsView() = default;

    virtual void setRunningString(const QString& text) = 0;
    virtual void setApplicationTitle(const QString& text) = 0;
    virtual void setTrayHint(const QString& text) = 0;
    // The tray's running-string window shows it when that window is open.
    virtual void setTrayLine(const QString& text) = 0;
    // Ten seconds with the tray icon's own icon, unless the tray info panel is showing.
    virtual void showTrayBalloon(const QString& title, const QString& text) = 0;
    virtual void sendToDisplay(const QString& text) = 0;
    // A stream's new title reaches the display a moment later, once for a burst of titles.
    virtual void startDisplayDelay() = 0;
    // Scrolls the application title in the taskbar, or stops it.
    virtual void setTaskbarScrolling(bool on) = 0;
    // Redraws the bit-rate, sample-rate and format indicators; without details (OGG and MIDI
    // files) two of their panels are hidden.
    virtual void showIndicators(const CurrentTrackRecord& track, bool withDetails) = 0;
};

// What the sound library knows of a playing network stream.
struct StreamReport {
    NetStatus status;
    QList<TagField> fields;
};

// The title of a track for the running strings: of the current track (current) or of the
// entry's fields; wrapped with its time and format for the tray when forTray.
QString GetTagString(const CurrentTrackRecord& track, QStringView entryLine, bool current,
                     bool netStream, bool forTray);

// The line the external display shows for a track: the running string, then (withTime) the
// track's time, its format and whichever of bit rate, sample rate and channels are known.
QString displayText(const CurrentTrackRecord& track, const QString& runningString, bool withTime);

// Fills the current track's record for the track that just started and shows its texts. A
// network stream's entry in playlist (when one is given) is rewritten with what the station
// reports. path is the current file name or address.
void ReadTags(PlayerState& state, const QString& path, TrackList* playlist, TrackTextsView& view,
              const StreamReport& stream = {});

} // namespace qor
