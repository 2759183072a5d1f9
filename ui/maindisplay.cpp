/*
 * Turns playback times and track details into display text and into rows of skin cells for the
 * main window's digit panels. It also holds two small pure helpers, one for the scrolling taskbar
 * title and one for menu enabling. Times are formatted first by clockText, timeText and
 * trayTimeText, then split into cells whose pixel widths come from the constants below. No
 * function keeps state between calls.
 */
#include "ui/maindisplay.h"

#include <algorithm>

namespace qor::display {

namespace {

// Pixel widths per cell kind: the kBig values are for the time panel, the kSmall values for the
// percent and length panels, and the kGroup values for bit-rate and sample-rate groups. The
// percent row is padded with blanks up to kPercentPanels cells.
constexpr int kBigDigit = 13;
constexpr int kBigOne = 10;
constexpr int kBigColon = 6;
constexpr int kSmallDigit = 5;
constexpr int kSmallOne = 2;
constexpr int kSmallColon = 3;
constexpr int kGroupDigit = 4;
constexpr int kGroupGap = 2;
constexpr int kPercentPanels = 4;

} // namespace

QString clockText(int ms) {
    // A negative time is treated as zero. Integer division drops the milliseconds, so 61999 ms
    // becomes 61 s and shows as "01:01".
    const int seconds = std::max(ms, 0) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString timeText(int positionMs, int lengthMs, bool remaining, bool netStream) {
    // A stream has no usable length, so it shows the elapsed time even with the remaining flag
    // set. For a file of 180000 ms at 60000 ms, the remaining flag gives "02:00".
    if (remaining && !netStream)
        return clockText(lengthMs - positionMs);
    return clockText(positionMs);
}

QString trayTimeText(int positionMs, int lengthMs, bool netStream) {
    if (netStream)
        return clockText(positionMs);
    return clockText(positionMs) + u'/' + clockText(lengthMs);
}

QList<Cell> timeCells(QStringView text) {
    QList<Cell> cells;
    cells.reserve(text.size());
    for (const QChar c : text) {
        const int width = c == u':' ? kBigColon : c == u'1' ? kBigOne : kBigDigit;
        cells.append({QString(c), width});
    }
    return cells;
}

QList<Cell> percentCells(int positionMs, int maximumMs) {
    // The position is clamped into 0..maximum before rounding. For example, 45000 of 180000 gives
    // 25. A maximum of zero or less gives 0, which is how callers blank the panel.
    const int percent = maximumMs > 0
                            ? int(std::lround(double(std::clamp(positionMs, 0, maximumMs)) * 100.0 /
                                              double(maximumMs)))
                            : 0;
    QList<Cell> cells;
    // For 25 the cells are "S2", "S5" and "S%", plus one blank to reach four. For 100 they are
    // "S1", "S0", "S0" and "S%", with no blank.
    for (const QChar c : QString::number(percent))
        cells.append({u'S' + QString(c), c == u'1' ? kSmallOne : kSmallDigit});
    cells.append({QStringLiteral("S%"), kSmallDigit});
    while (cells.size() < kPercentPanels)
        cells.append({QString::fromUtf16(kBlank), kSmallDigit});
    return cells;
}

QList<Cell> lengthCells(QStringView time) {
    QList<Cell> cells;
    for (const QChar c : time) {
        const int width = c == u':' ? kSmallColon : c == u'1' ? kSmallOne : kSmallDigit;
        cells.append({u'S' + QString(c), width});
    }
    return cells;
}

QList<Cell> groupCells(QStringView text) {
    QList<Cell> cells;
    for (const QChar c : text) {
        // Separators become narrow blank gaps. For example, "44 100" gives BS4, BS4, a 2-pixel
        // gap, then BS1, BS0, BS0.
        if (c == u',' || c == u' ' || c == u'.')
            cells.append({QString::fromUtf16(kBlank), kGroupGap});
        else
            cells.append({QStringLiteral("BS") + c, kGroupDigit});
    }
    return cells;
}

bool groupShown(QStringView text) {
    return text.size() > 1;
}

QString rotatedTitle(QStringView title) {
    if (title.isEmpty())
        return {};
    // Moves the first character to the end, so "abc" becomes "bca". Calling this on each tick
    // makes the title scroll.
    return title.mid(1).toString() + title.front();
}

MenuEnabling menuEnabling(const MenuSituation& s) {
    MenuEnabling e;
    e.playPause = s.playing;
    e.stop = s.playing;
    e.trackInformation = s.playing;
    // A playingRow outside 0..lines-1 means the playing file is not in this list.
    const bool listed = s.playingRow >= 0 && s.playingRow < s.lines;
    // Next is offered unless the playing file sits on the list's last row with nothing queued. For
    // example, with 5 lines, row 4 and an empty queue it is off; with something queued it is on.
    e.next = s.lines > 0 && s.playing && (!listed || s.playingRow != s.lines - 1 || !s.queueEmpty);
    // Previous needs the playing file to be in the list and not on its first row.
    e.previous = s.lines > 0 && s.playing && listed && s.playingRow != 0;
    e.sort = s.lines >= 2;
    return e;
}

} // namespace qor::display
