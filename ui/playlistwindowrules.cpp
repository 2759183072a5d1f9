/*
 * Computes which of the playlist window's commands are enabled from counts of the current list and
 * its tabs, and moves a wanted window position so that its edges snap to the main window's.
 */
#include "ui/playlistwindowrules.h"

#include <cstdlib>

namespace qor::playlistwindow {

// Each flag is a threshold on one count. For example, with a single entry, sort and remove
// duplicates stay off, while clear and select all are on.
Enabling enabling(const Counts& c) {
    Enabling e;
    e.play = c.selected == 1;
    e.queueCommands = c.queued > 0;
    e.removeSelected = c.selected > 0;
    e.clear = c.entries > 0;
    e.removeDuplicates = c.entries > 1;
    e.sort = c.entries > 1;
    e.trackInformation = c.selected == 1 || c.playing;
    e.selectAll = c.entries > 0;
    e.changeSelection = c.selected > 0;
    e.closeTab = c.tabs > 1;
    e.saveTab = c.entries > 0;
    return e;
}

QPoint docked(QPoint wanted, QSize size, const QRect& main, QPoint workArea) {
    // A wanted position of (0, 0) is returned as it is, with no snapping.
    if (wanted == QPoint(0, 0))
        return wanted;
    int x = wanted.x();
    int y = wanted.y();
    // The docking rule's own names: the main window at (Lm, Tm), this window W x H.
    const int Lm = main.left();
    const int Tm = main.top();
    const int W = size.width();
    const int H = size.height();
    // Only these first two tests add the work area's corner. The later tests run after them and
    // can override them on the same axis.
    if (std::abs(x + workArea.x() - (Lm - W)) < kSnap)
        x = Lm - W - workArea.x();
    if (std::abs(y + workArea.y() - (Tm - H)) < kSnap)
        y = Tm - H - workArea.y();
    // With the main window at x 100 and 275 wide, a wanted x of 370 is 5 away from 375, so the
    // window's left edge snaps to the main window's right edge at 375.
    if (std::abs(x - (Lm + main.width())) < kSnap)
        x = Lm + main.width();
    if (std::abs(x - Lm) < kSnap)
        x = Lm;
    if (std::abs(y - (Tm + main.height())) < kSnap)
        y = Tm + main.height();
    return {x, y};
}

} // namespace qor::playlistwindow
