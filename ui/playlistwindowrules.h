#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The playlist window's rules apart from its widgets: which commands its menus offer, and
// where it lands when dragged near the main window.
namespace qor::playlistwindow {

struct Counts {
    qsizetype entries = 0;  // C: in the current list
    qsizetype selected = 0; // S
    qsizetype queued = 0;   // Q
    bool playing = false;
    int tabs = 1;
};

struct Enabling {
    bool play = false; // also move up and move down
    bool queueCommands = false;
    bool removeSelected = false; // also deleting the selected files
    bool clear = false;          // also removing missing files
    bool removeDuplicates = false;
    bool sort = false;
    bool trackInformation = false;
    bool selectAll = false; // also the HTML export
    bool changeSelection = false;
    bool closeTab = false;
    bool saveTab = false;
};
Enabling enabling(const Counts& counts);

// How near the main window the playlist window snaps to it.
inline constexpr int kSnap = 10;

// Where the window goes when moved to wanted: its edges snap to the main window's when less
// than kSnap away (right to its left, bottom to its top, left to its right, left to left, top
// to its bottom, in that order). workArea is the top-left corner of the screen's work area.
QPoint docked(QPoint wanted, QSize size, const QRect& mainWindow, QPoint workArea);

} // namespace qor::playlistwindow
