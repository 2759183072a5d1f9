/*
 * Checks the tray panel strip through its public widgets and static helpers, with no running
 * player. The widgets are built on a default SkinManager. The placement helpers snapped and
 * defaultPosition are pure functions of rectangles, so they are tested against tables of rows.
 * Timing is observed through the refreshDue signal. User intent is observed through volumeChosen,
 * which must stay silent when the panel only mirrors a volume set elsewhere.
 */
#include "skin/skinmanager.h"
#include "widgets/skinbutton.h"
#include "widgets/traypanel.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(TrayPanel, VolumePressPutsTheSliderAtTheFormula) {
    skin::SkinManager skins;
    TrayPanel panel(skins);
    TrayVolumeSlider& slider = *panel.volume;
    // A fixed width of 70 gives the slider a usable span of 50 pixels, so each pixel is 5.1 steps
    // of the 0–255 range.
    slider.setFixedWidth(70);
    // 255 / (70 - 20) * (x - 10): the ten pixels at each end are the extremes.
    for (const auto& [x, value] : {std::pair{10, 0}, {60, 255}, {20, 51}, {2, 0}, {69, 255}}) {
        // A press at x = 20 gives 255 / 50 * 10 = 51, while x = 2 and x = 69 fall in the end
        // margins and give the extremes 0 and 255.
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(x, 6));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(x, 6));
        EXPECT_EQ(slider.value(), value) << "x = " << x;
    }
}

TEST(TrayPanel, SnapsToTheScreenEdges) {
    const QRect area(0, 0, 1024, 740);
    const QSize size = TrayPanel::kSize;
    // An edge within 9 pixels of the work area's border snaps onto it, and one 10 pixels away
    // stays put.
    EXPECT_EQ(TrayPanel::snapped({9, 300}, size, area), QPoint(0, 300));
    EXPECT_EQ(TrayPanel::snapped({10, 300}, size, area), QPoint(10, 300));
    // The right edge is at 767 + 248 = 1015, 9 from 1024, and the bottom is at 714 + 21 = 735, 5
    // from 740, so both snap: x to 776 and y to 719.
    EXPECT_EQ(TrayPanel::snapped({1024 - 248 - 9, 740 - 21 - 5}, size, area),
              QPoint(1024 - 248, 740 - 21));
    // A position above the work area is pulled back onto it.
    EXPECT_EQ(TrayPanel::snapped({500, -8}, size, area), QPoint(500, 0));
}

TEST(TrayPanel, ShowsItsSkinSectionsAndIdleTime) {
    skin::SkinManager skins;
    TrayPanel panel(skins);
    // This is the 248 x 21 of TrayPanel::kSize, the size the placement tests work with.
    EXPECT_EQ(panel.size(), QSize(248, 21));
    EXPECT_EQ(panel.time->text(), "00:00/00:00");
    EXPECT_EQ(panel.playPause->section(), "TRAY_PLAY");
    EXPECT_TRUE(panel.pin->isCheckable());
    // Every button is inside the strip.
    for (const SkinButton* b : panel.findChildren<SkinButton*>())
        EXPECT_TRUE(panel.rect().contains(b->geometry())) << b->section().toStdString();
}

// The panel's time is brought up to date only while something plays and the panel shows:
// idle, paused or hidden, the player does no work for it.
TEST(TrayPanel, RefreshesOnlyWhilePlayingAndShown) {
    skin::SkinManager skins;
    TrayPanel panel(skins);
    // The spy counts the ticks that ask the player to bring the time up to date.
    QSignalSpy due(&panel, &TrayPanel::refreshDue);
    const struct {
        bool shown;
        bool playing;
        bool refreshing;
    } steps[] = {{true, false, false}, {true, true, true},   {false, true, false},
                 {true, true, true},   {true, false, false}, {false, false, false}};
    // Each step sets visibility first and then the playing state, and refreshing must follow both:
    // hiding while playing or pausing while shown stops it.
    for (const auto& step : steps) {
        panel.setVisible(step.shown);
        panel.setPlaying(step.playing);
        EXPECT_EQ(panel.isRefreshing(), step.refreshing)
            << "shown " << step.shown << ", playing " << step.playing;
    }
    panel.show();
    panel.setPlaying(true);
    // Two ticks within five seconds show that the refresh keeps firing rather than firing once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return due.size() >= 2; }, 5000));
}

// The panel's first place: the work area's bottom-right corner, clear of the notification area
// when the platform says where the tray icon is.
TEST(TrayPanel, DefaultPlaceKeepsClearOfTheNotificationArea) {
    const QRect screen(0, 0, 1024, 768);
    const QSize size = TrayPanel::kSize; // 248 x 21
    const struct {
        const char* what;
        QRect screen, available, icon;
        QPoint expected;
    } rows[] = {
        {"no icon known, nothing reserved", screen, screen, {}, {776, 747}},
        {"bar at the bottom reserving its room",
         screen,
         {0, 0, 1024, 740},
         {1000, 744, 22, 22},
         {776, 719}},
        {"bar at the bottom reserving none", screen, screen, {1000, 744, 22, 22}, {776, 721}},
        {"icon at the bottom left, reserving none", screen, screen, {2, 745, 22, 22}, {776, 723}},
        {"bar at the top (trayer's default)", screen, screen, {1, 1, 22, 22}, {776, 747}},
        {"bar down the right side", screen, screen, {1000, 400, 22, 22}, {750, 747}},
        {"bar down the left side", screen, screen, {0, 400, 22, 22}, {776, 747}},
        {"icon in the bottom-right corner", screen, screen, {1002, 746, 22, 22}, {776, 725}},
        {"icon on another screen", screen, screen, {1500, 1000, 22, 22}, {776, 747}},
        {"second screen, bar at its bottom",
         {1024, 0, 1280, 1024},
         {1024, 0, 1280, 1024},
         {2200, 1000, 24, 24},
         {2056, 979}},
        {"a tiny screen keeps the panel on it",
         {0, 0, 240, 40},
         {0, 0, 240, 40},
         {200, 20, 20, 20},
         {0, 0}},
    };
    // The expected points keep the panel as far above or beside the icon as the icon lies from the
    // screen's edge. An icon spanning 744..766 is 2 from 768, so the panel ends at 742 and starts
    // at 721. With no icon the panel sits at 1024 - 248 = 776 and 768 - 21 = 747.
    for (const auto& row : rows) {
        EXPECT_EQ(TrayPanel::defaultPosition(row.screen, row.available, row.icon, size),
                  row.expected)
            << row.what;
        const QRect panel(TrayPanel::defaultPosition(row.screen, row.available, row.icon, size),
                          size);
        // Overlap is only checked where the panel can avoid the icon: a valid icon on this screen,
        // and a screen taller than 100 pixels. That leaves out the tiny screen, where the panel is
        // clamped to 0, 0.
        if (row.icon.isValid() && row.screen.contains(row.icon) && row.screen.height() > 100) {
            EXPECT_FALSE(panel.intersects(row.icon)) << row.what;
        }
    }
}

// The slider mirrors the main volume, from wherever it changed (keys, media keys, MPRIS),
// without taking it for the user's choice; what the user does is reported.
TEST(TrayPanel, MirrorsTheVolumeAndReportsOnlyTheUsersChanges) {
    skin::SkinManager skins;
    TrayPanel panel(skins);
    QSignalSpy chosen(&panel, &TrayPanel::volumeChosen);
    // Mirroring changes the slider and its tooltip but must not fire volumeChosen.
    panel.showVolume(128);
    panel.setVolumeHint(QStringLiteral("Volume: 50%"));
    EXPECT_EQ(panel.volume->value(), 128);
    EXPECT_EQ(panel.volume->toolTip(), "Volume: 50%");
    EXPECT_TRUE(chosen.isEmpty());

    panel.volume->setFixedWidth(70);
    // A user press at x = 60 on the 70-pixel slider is the top of the range, and it is reported
    // once, as 255.
    QTest::mousePress(panel.volume, Qt::LeftButton, {}, QPoint(60, 6));
    QTest::mouseRelease(panel.volume, Qt::LeftButton, {}, QPoint(60, 6));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.constFirst().constFirst().toInt(), 255);
}

} // namespace
