#pragma once

#include "playback/readtags.h"

#include <QString>

namespace qor {

class TrackList;

// What playback shows, in four parts by concern: the texts of a starting track
// (TrackTextsView), the transport, the position and levels, and the dialogs. The main window
// implements them all; a test implements the parts it checks and leaves the others silent.

// The play state and what follows it: the icon, the play and pause buttons, the taskbar
// button's progress, the volume, and the playing entry in the lists.
class TransportView {
public:
    virtual ~TransportView() = default;

    enum class Taskbar { NoProgress, Normal, Paused, Error };

    // The play-state icon: playing, or paused (taskbarPaused also puts the taskbar button's
    // progress into its paused state), or at rest once playback has stopped.
    virtual void showPlaying() = 0;
    virtual void showPaused(bool taskbarPaused) = 0;
    virtual void showStopped() = 0;
    // Which of the play and pause buttons is visible.
    virtual void showPauseButton(bool pauseVisible) = 0;
    // Both play/pause menu items.
    virtual void setPlayPauseCaption(const QString& caption) = 0;
    virtual void setTaskbarState(Taskbar state) = 0;

    virtual void setVolumeHint(const QString& text) = 0;
    virtual void setMuteButton(bool pressed) = 0;
    // The lists work out their playing entry again (PlsCur and the current track's file) and
    // repaint.
    virtual void redrawLists() = 0;
    // Makes row current and selected, and scrolls it into view.
    virtual void selectEntry(TrackList* list, qsizetype row) = 0;
};

// Where the track stands and how loud it is: the position bar, the digit displays, the levels
// and the visualisation.
class PositionView {
public:
    virtual ~PositionView() = default;

    virtual void setPositionEnabled(bool enabled) = 0;
    virtual void setPositionMaximum(int ms) = 0;
    // The position bar and the time display.
    virtual void setPosition(int ms) = 0;
    virtual void setLevels(int left, int right) = 0;
    // The time digits and the small displays back to their idle look.
    virtual void resetDisplays() = 0;
    // While a network stream connects: the format and rate displays are hidden and the running
    // strings scroll plainly; afterwards they are as before.
    virtual void showStreamConnecting(bool connecting) = 0;

    // The visualisation draws a frame every engine tick while a file plays; it is switched off
    // while a stream connects and when playback stops (the needle meters first fall to rest).
    virtual void setVisualisationActive(bool active) = 0;
    virtual void drawVisualisation() = 0;

    // The tray panel's time text goes blank when playback stops at the end of the list.
    virtual void clearTrayTime() = 0;
};

// What playback tells or asks the user.
class PlaybackDialogs {
public:
    virtual ~PlaybackDialogs() = default;

    virtual void showError(const QString& caption, const QString& text) = 0;
    // The continue-playing question; true for Yes.
    virtual bool askContinuePlaying(const QString& text) = 0;
};

// The parts a view gives the engine; a part left null shows nothing (and the question is
// answered Yes).
struct PlaybackViews {
    TrackTextsView* texts = nullptr;
    TransportView* transport = nullptr;
    PositionView* position = nullptr;
    PlaybackDialogs* dialogs = nullptr;
};

} // namespace qor
