/*
 * Checks TrackList, a list model over track entry strings. The tests cover its display text and
 * raw entries, inserting, replacing and removing rows, and a selection and current row that follow
 * row changes. They also cover moving the current entry. A QAbstractItemModelTester in Fatal mode
 * watches most lists and aborts on any signal or row count that breaks the model rules.
 */
#include "playlist/tracklist.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Entries 0 to count-1, each with full tags, so row i displays "Artist i - Title i".
QList<QString> numbered(int count) {
    QList<QString> entries;
    for (int i = 0; i < count; ++i)
        entries.append(QStringLiteral("/m/%1.mp3|Artist %1|Title %1|03:00|128|44.1|Stereo").arg(i));
    return entries;
}

TEST(TrackList, KeepsEntriesAndShowsTitles) {
    TrackList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.append(numbered(3));
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.data(list.index(1)).toString(), "Artist 1 - Title 1");
    EXPECT_EQ(list.data(list.index(1), TrackList::EntryRole).toString(), numbered(3)[1]);
    EXPECT_FALSE(list.data(list.index(7)).isValid());

    list.insert(1, {"/m/new.mp3||||||"});
    EXPECT_EQ(list.entry(1), "/m/new.mp3||||||");
    // With no artist or title, the display text is the file name without its folder and extension.
    EXPECT_EQ(list.data(list.index(1)).toString(), "new");
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    list.replace(1, "/m/new.mp3|A|B|01:00|||");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(list.data(list.index(1)).toString(), "A - B");
    // A row past the end is ignored, and the list keeps its 4 rows.
    list.replace(99, "ignored");
    EXPECT_EQ(list.size(), 4);
}

TEST(TrackList, RemovesRowsInAnyOrder) {
    TrackList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setEntries(numbered(10));
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    // The duplicate 3 and the out-of-range rows -1 and 42 are dropped. The rest form the runs 7 to
    // 9 and 2 to 3, each removed with one signal.
    list.remove({7, 2, 3, 9, 3, -1, 42, 8});
    EXPECT_EQ(removed.size(), 2); // two runs: 7..9 and 2..3
    QList<QString> expected = numbered(10);
    // Removing from the highest row down keeps the lower indices valid.
    for (const int row : {9, 8, 7, 3, 2})
        expected.removeAt(row);
    EXPECT_EQ(list.entries(), expected);
    list.clear();
    EXPECT_EQ(list.rowCount(), 0);
}

TEST(TrackList, SelectionAndCurrentItem) {
    TrackList list;
    list.setEntries(numbered(5));
    EXPECT_EQ(list.currentRow(), -1);
    list.select(3);
    list.select(1);
    list.setCurrentRow(4);
    // Selected rows come back sorted, whatever order they were selected in.
    EXPECT_EQ(list.selectedRows(), (QList<qsizetype>{1, 3}));
    EXPECT_EQ(list.currentRow(), 4);
    list.remove({1});
    EXPECT_EQ(list.selectedRows(), (QList<qsizetype>{2})); // the selection follows the rows
    // Rows below the removed one move up by one, so current row 4 becomes 3.
    EXPECT_EQ(list.currentRow(), 3);
}

TEST(TrackList, MovesAndSelectionCommands) {
    TrackList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setEntries({"a", "b", "c"});
    EXPECT_FALSE(list.moveCurrentUp()); // no current entry
    list.setCurrentRow(0);
    EXPECT_FALSE(list.moveCurrentUp()); // at the top
    // Moving swaps the current entry with its neighbour; the current row follows it and becomes
    // the only selected row.
    EXPECT_TRUE(list.moveCurrentDown());
    EXPECT_EQ(list.entries(), (QList<QString>{"b", "a", "c"}));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.selectedRows(), (QList<qsizetype>{1}));
    EXPECT_TRUE(list.moveCurrentDown());
    // The list is now b, c, a, so a is on the last row.
    EXPECT_FALSE(list.moveCurrentDown()); // at the bottom
    EXPECT_TRUE(list.moveCurrentUp());
    EXPECT_EQ(list.entries(), (QList<QString>{"b", "a", "c"}));

    list.selectNone();
    // With no selection, invert leaves nothing selected rather than selecting all.
    list.invertSelection(); // nothing selected: nothing changes
    EXPECT_TRUE(list.selectedRows().isEmpty());
    list.select(0);
    list.invertSelection();
    EXPECT_EQ(list.selectedRows(), (QList<qsizetype>{1, 2}));
    list.selectAll();
    EXPECT_EQ(list.selectedRows(), (QList<qsizetype>{0, 1, 2}));
    list.selectNone();
    list.select(2);
    list.select(0);
    // Rows 0 and 2 of b, a, c are removed, leaving a.
    list.removeSelected();
    EXPECT_EQ(list.entries(), (QList<QString>{"a"}));
}

TEST(TrackList, AHundredThousandEntries) {
    TrackList list;
    list.append(numbered(100'000));
    EXPECT_EQ(list.rowCount(), 100'000);
    EXPECT_EQ(list.data(list.index(99'999)).toString(), "Artist 99999 - Title 99999");
}

} // namespace
