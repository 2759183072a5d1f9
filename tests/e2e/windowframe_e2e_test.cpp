// The skin's title bar of the player's own windows under a private X server: with a window
// manager it moves and resizes the window through the window manager, without one by itself;
// either way the playlist window docks to the main window as it always did.
#include "playerunderx.h"

using namespace qor;
using namespace qor::test;

namespace {

class TitleBarUnderX : public PlayerUnderX, public ::testing::WithParamInterface<bool> {
protected:
    // Presses, moves there in a few steps as a hand does, and lets go. A window manager takes
    // the pointer only once the window's request to move or resize reached it, and follows it
    // only as fast as it gets to run: on a loaded machine motion sent before it is ready, or
    // a release right behind the last motion, would end the drag short of where it was let go.
    void drag(QPoint from, QPoint to) {
        moveTo(from);
        xdotool({"mousedown", "1"});
        QTest::qWait(deadline(300));
        for (int step = 1; step <= 4; ++step) {
            moveTo(from + (to - from) * step / 4);
            QTest::qWait(deadline(60));
        }
        QTest::qWait(deadline(300));
        moveTo(to + QPoint(1, 1));
        moveTo(to);
        QTest::qWait(deadline(200));
        xdotool({"mouseup", "1"});
    }
    ::testing::AssertionResult waitForGeometry(const QString& window, const QRect& expected) {
        if (QTest::qWaitFor([&] { return geometryOf(window) == expected; }, deadline(10000)))
            return ::testing::AssertionSuccess();
        const QRect is = geometryOf(window);
        return ::testing::AssertionFailure()
               << is.width() << " x " << is.height() << " at " << is.x() << "," << is.y();
    }
};

TEST_P(TitleBarUnderX, ThePlaylistTitleMovesTheWindowItsCornerResizesItAndItsButtonHidesIt) {
    if (GetParam()) {
        ASSERT_TRUE(startWindowManager());
    }
    writeFile(home.filePath("QOR.ini"), "[Playlist]\nVisible=1\n");
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(waitForWindows(*player, 2));
    const QString playlist = windowTitled(*player, "^Плейлист$");
    ASSERT_FALSE(playlist.isEmpty());
    ASSERT_TRUE(waitForGeometry(playlist, kPlaylistWindow));
    // The window takes no docking in the moment after it shows, while a window manager may
    // still be placing it.
    QTest::qWait(deadline(1500));

    const QPoint title = kPlaylistWindow.topLeft() + QPoint(100, kTitleBar / 2);
    const QPoint away(150, 120);
    drag(title, title + away);
    EXPECT_TRUE(waitForGeometry(playlist, kPlaylistWindow.translated(away))) << "moved away";

    // Let go a few pixels off the main window's bottom-left corner: it docks there.
    drag(title + away, title + QPoint(4, 6));
    EXPECT_TRUE(waitForGeometry(playlist, kPlaylistWindow)) << "docked";

    // The bottom-right corner makes it larger; not smaller than its least size.
    const QPoint corner = kPlaylistWindow.bottomRight() - QPoint(1, 1);
    drag(corner, corner + QPoint(40, 50));
    EXPECT_TRUE(waitForGeometry(playlist, kPlaylistWindow.adjusted(0, 0, 40, 50))) << "larger";
    drag(corner + QPoint(40, 50), corner - QPoint(60, 60));
    EXPECT_TRUE(waitForGeometry(playlist, kPlaylistWindow)) << "smaller";

    // Its close button hides it: the player goes on.
    click(kPlaylistWindow.topLeft() + QPoint(330 - 3 - 8, kTitleBar / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mapped(playlist); }, deadline(10000)));
    EXPECT_EQ(player->state(), QProcess::Running);
    terminate(*player);
}

INSTANTIATE_TEST_SUITE_P(, TitleBarUnderX, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? "WindowManager" : "NoWindowManager";
});

} // namespace
