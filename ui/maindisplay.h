#pragma once

#include "widgets/skincell.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace qor::display {

// One picture of a digit display, as the row of skin pictures draws it.
using Cell = SkinCell;

// The section of an empty panel.
inline constexpr char16_t kBlank[] = u"CHECKBOX";

// "mm:ss"; minutes beyond an hour stay whole (61:05), as the list's time field shows them.
QString clockText(int ms);
// The big display: elapsed time, or for files with the remaining flag the time left.
QString timeText(int positionMs, int lengthMs, bool remaining, bool netStream);
// The tray panel's time: "elapsed/length" for files, the elapsed time for streams.
QString trayTimeText(int positionMs, int lengthMs, bool netStream);

// The big digits of a time text: 13 pixels a digit, 10 for the narrow "1", 6 for the colon.
QList<Cell> timeCells(QStringView text);
// The played percentage in four small panels: "S" digits ("S1" narrow), "S%", then blanks.
QList<Cell> percentCells(int positionMs, int maximumMs);
// The small length display, "S" + each character of the track's time.
QList<Cell> lengthCells(QStringView time);
// A bit-rate or sample-rate group, "BS" + each character; the sample rate's "," is a gap.
QList<Cell> groupCells(QStringView text);
// Groups show only texts of more than one character.
bool groupShown(QStringView text);

// The taskbar title scrolls one character a tick.
QString rotatedTitle(QStringView title);

// What the menus offer at the moment they open.
struct MenuSituation {
    bool playing = false;
    qsizetype lines = 0;       // in the current list
    qsizetype playingRow = -1; // where the playing file is in it, -1 when it is not
    bool queueEmpty = true;
};
struct MenuEnabling {
    bool playPause = false;
    bool stop = false;
    bool trackInformation = false;
    bool next = false;
    bool previous = false;
    bool sort = false;
};
MenuEnabling menuEnabling(const MenuSituation& situation);

} // namespace qor::display
