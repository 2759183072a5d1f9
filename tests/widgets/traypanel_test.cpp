#include "platform/skin/skinmanager.h"
#include "widgets/skinbutton.h"
#include "widgets/traypanel.h"

#include <QLabel>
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

} // namespace
