#include "platform/skin/skinmanager.h"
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
    slider.setFixedWidth(70);
    // 255 / (70 - 20) * (x - 10): the ten pixels at each end are the extremes.
    for (const auto& [x, value] : {std::pair{10, 0}, {60, 255}, {20, 51}, {2, 0}, {69, 255}}) {
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(x, 6));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(x, 6));
        EXPECT_EQ(slider.value(), value) << "x = " << x;
    }
}

TEST(TrayPanel, SnapsToTheScreenEdges) {
    const QRect area(0, 0, 1024, 740);
    const QSize size = TrayPanel::kSize;
    EXPECT_EQ(TrayPanel::snapped({9, 300}, size, area), QPoint(0, 300));
    EXPECT_EQ(TrayPanel::snapped({10, 300}, size, area), QPoint(10, 300));
    EXPECT_EQ(TrayPanel::snapped({1024 - 248 - 9, 740 - 21 - 5}, size, area),
              QPoint(1024 - 248, 740 - 21));
    EXPECT_EQ(TrayPanel::snapped({500, -8}, size, area), QPoint(500, 0));
}

TEST(TrayPanel, ShowsItsSkinSectionsAndIdleTime) {
    skin::SkinManager skins;
    TrayPanel panel(skins);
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
    QSignalSpy due(&panel, &TrayPanel::refreshDue);
    const struct {
        bool shown;
        bool playing;
        bool refreshing;
    } steps[] = {{true, false, false}, {true, true, true},   {false, true, false},
                 {true, true, true},   {true, false, false}, {false, false, false}};
    for (const auto& step : steps) {
        panel.setVisible(step.shown);
        panel.setPlaying(step.playing);
        EXPECT_EQ(panel.isRefreshing(), step.refreshing)
            << "shown " << step.shown << ", playing " << step.playing;
    }
    panel.show();
    panel.setPlaying(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return due.size() >= 2; }, 5000));
}

} // namespace
