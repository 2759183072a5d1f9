#include "ui/playlistwindowrules.h"

#include <gtest/gtest.h>

using namespace qor::playlistwindow;

namespace {

TEST(PlaylistWindowRules, MenuEnabling) {
    // entries, selected, queued, playing, tabs
    const Enabling empty = enabling({0, 0, 0, false, 1});
    EXPECT_FALSE(empty.play || empty.clear || empty.sort || empty.selectAll || empty.saveTab ||
                 empty.closeTab || empty.trackInformation || empty.queueCommands);

    const Enabling one = enabling({5, 1, 0, false, 2});
    EXPECT_TRUE(one.play && one.removeSelected && one.trackInformation && one.closeTab);
    EXPECT_TRUE(one.sort && one.removeDuplicates && one.changeSelection);
    EXPECT_FALSE(one.queueCommands);

    const Enabling two = enabling({2, 2, 3, true, 1});
    EXPECT_FALSE(two.play);            // move and play want exactly one
    EXPECT_TRUE(two.trackInformation); // ... but the playing track has information
    EXPECT_TRUE(two.queueCommands);
    EXPECT_TRUE(two.sort);

    const Enabling single = enabling({1, 0, 0, false, 1});
    EXPECT_TRUE(single.clear && single.selectAll && single.saveTab);
    EXPECT_FALSE(single.sort || single.removeDuplicates || single.changeSelection);
}

TEST(PlaylistWindowRules, DocksToTheMainWindow) {
    const QRect main(335, 235, 330, 140);
    const QSize size(330, 230);
    const QPoint work(0, 0);
    // Below the main window: 9 pixels snaps, 10 does not.
    EXPECT_EQ(docked({400, 375 + 9}, size, main, work), QPoint(400, 375));
    EXPECT_EQ(docked({400, 375 + 10}, size, main, work), QPoint(400, 385));
    EXPECT_EQ(docked({340, 375 + 3}, size, main, work), QPoint(335, 375)); // and left-aligned
    // Beside it, on either side, and above it.
    EXPECT_EQ(docked({665 + 4, 250}, size, main, work), QPoint(665, 250));
    EXPECT_EQ(docked({5 + 3, 250}, size, main, work), QPoint(5, 250));
    EXPECT_EQ(docked({600, 5 - 8}, size, main, work), QPoint(600, 5));
    // A work area that does not start at 0 shifts the left and top snaps.
    EXPECT_EQ(docked({0 + 6, 250}, size, main, QPoint(5, 0)), QPoint(0, 250));
    EXPECT_EQ(docked({0, 0}, size, main, work), QPoint(0, 0)); // (0, 0) is left alone
}

} // namespace
