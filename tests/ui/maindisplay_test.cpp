/*
 * Checks the pure display helpers offscreen, without a window. Milliseconds become clock text,
 * text becomes lists of skin cells with pixel widths, positions become percent panels, a title
 * rotates, and a playing situation becomes a set of enabled menu items. Cell lists are compared by
 * section name through sectionsOf, and only some cases check widths.
 */
#include "ui/maindisplay.h"

#include <gtest/gtest.h>

using namespace qor::display;

namespace {

// Flattens cells to their section names, so a whole list can be compared in one assertion and
// printed readably on failure.
QStringList sectionsOf(const QList<Cell>& cells) {
    QStringList names;
    for (const Cell& cell : cells)
        names << cell.section;
    return names;
}

TEST(MainDisplay, TimeTexts) {
    EXPECT_EQ(clockText(0), "00:00");
    EXPECT_EQ(clockText(61 * 60000 + 5000), "61:05"); // minutes beyond the hour stay whole
    // A negative time is clamped to zero, not shown with a sign.
    EXPECT_EQ(clockText(-20), "00:00");
    // Remaining time only for files.
    EXPECT_EQ(timeText(65000, 200000, true, false), "02:15");
    // With the fourth argument set, the same file time shows elapsed again.
    EXPECT_EQ(timeText(65000, 200000, true, true), "01:05");
    EXPECT_EQ(timeText(65000, 200000, false, false), "01:05");
    // Tray text pairs elapsed and total; when the last argument is true, only elapsed is shown.
    EXPECT_EQ(trayTimeText(65000, 200000, false), "01:05/03:20");
    EXPECT_EQ(trayTimeText(65000, 0, true), "01:05");
}

TEST(MainDisplay, BigDigitsNarrowTheOne) {
    const QList<Cell> cells = timeCells(u"61:05");
    EXPECT_EQ(sectionsOf(cells), QStringList({"6", "1", ":", "0", "5"}));
    // A wide digit takes 13, the digit one takes 10 and the colon takes 6.
    EXPECT_EQ(cells[0].width, 13);
    EXPECT_EQ(cells[1].width, 10);
    EXPECT_EQ(cells[2].width, 6);
}

TEST(MainDisplay, PercentagePanels) {
    struct Case {
        int position;
        int maximum;
        QStringList sections;
    };
    // In the last case, 2 of 3 is 66.67 percent, shown as 67. Unused trailing panels are padded
    // with CHECKBOX cells up to four.
    const Case cases[] = {
        {7, 100, {"S7", "S%", "CHECKBOX", "CHECKBOX"}},
        {42, 100, {"S4", "S2", "S%", "CHECKBOX"}},
        {100, 100, {"S1", "S0", "S0", "S%"}},
        {5, 0, {"S0", "S%", "CHECKBOX", "CHECKBOX"}}, // nothing to play yet
        {2, 3, {"S6", "S7", "S%", "CHECKBOX"}},       // rounded, not cut
    };
    for (const Case& c : cases) {
        const QList<Cell> cells = percentCells(c.position, c.maximum);
        EXPECT_EQ(sectionsOf(cells), c.sections) << c.position << "/" << c.maximum;
    }
    EXPECT_EQ(percentCells(100, 100)[0].width, 2); // "S1" is narrow
    EXPECT_EQ(percentCells(100, 100)[1].width, 5);
}

TEST(MainDisplay, SmallGroups) {
    EXPECT_EQ(sectionsOf(lengthCells(u"03:21")), QStringList({"S0", "S3", "S:", "S2", "S1"}));
    // Each digit is 5 wide, the colon 3 and the one 2.
    EXPECT_EQ(cellsWidth(lengthCells(u"03:21")), 5 + 5 + 3 + 5 + 2);
    EXPECT_EQ(sectionsOf(groupCells(u"192")), QStringList({"BS1", "BS9", "BS2"}));
    // The space in the input becomes a blank CHECKBOX cell.
    EXPECT_EQ(sectionsOf(groupCells(u"44 1")), QStringList({"BS4", "BS4", "CHECKBOX", "BS1"}));
    EXPECT_TRUE(groupShown(u"64"));
    EXPECT_FALSE(groupShown(u"8"));
    EXPECT_FALSE(groupShown(u""));
}

TEST(MainDisplay, TitleScrollsOneCharacterATick) {
    // Each call moves the first character to the end.
    EXPECT_EQ(rotatedTitle(u"abc *** "), "bc *** a");
    EXPECT_EQ(rotatedTitle(u""), "");
}

TEST(MainDisplay, MenuEnabling) {
    struct Case {
        MenuSituation situation;
        MenuEnabling expected;
    };
    // playPause, stop, trackInformation, next, previous, sort
    const Case cases[] = {
        {{false, 0, -1, true}, {false, false, false, false, false, false}},
        {{true, 0, -1, false}, {true, true, true, false, false, false}}, // empty list
        {{true, 3, 0, true}, {true, true, true, true, false, true}},
        {{true, 3, 2, true}, {true, true, true, false, true, true}},   // the last line
        {{true, 3, 2, false}, {true, true, true, true, true, true}},   // ... with a queue
        {{true, 1, -1, true}, {true, true, true, true, false, false}}, // not in the list
        {{false, 5, 2, true}, {false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        const MenuEnabling e = menuEnabling(c.situation);
        const MenuEnabling& x = c.expected;
        // The six flags are compared as one tuple, so a failure prints all of them together with
        // the situation.
        EXPECT_EQ(std::tuple(e.playPause, e.stop, e.trackInformation, e.next, e.previous, e.sort),
                  std::tuple(x.playPause, x.stop, x.trackInformation, x.next, x.previous, x.sort))
            << "playing " << c.situation.playing << ", lines " << c.situation.lines << ", row "
            << c.situation.playingRow;
    }
}

} // namespace
