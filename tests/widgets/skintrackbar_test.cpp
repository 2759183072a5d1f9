/*
 * Checks that SkinTrackBar places its thumb by value, paints its pictures in their places, and
 * turns a left click into a jump plus one press and one release signal. The bar is 234 by 14
 * points with range 0 to 1000; it is rendered into a transparent image and single pixels are
 * sampled.
 */
#include "widgets/skintrackbar.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Builds a solid image of one colour to serve as a picture whose pixels are easy to recognise.
QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

TEST(SkinTrackBar, PaintsItsPicturesAndFollowsTheMouse) {
    SkinTrackBar bar;
    bar.resize(234, 14);
    bar.setRange(0, 1000);
    bar.setPictures({filled({12, 8}, Qt::white),
                     filled({12, 8}, Qt::blue),
                     filled({217, 6}, Qt::green),
                     filled({230, 6}, Qt::darkGray),
                     {},
                     {}});
    bar.setValue(500);
    // 111 is half of 234 minus the thumb's 12-point width, for a value halfway through the range.
    EXPECT_EQ(bar.thumbLeft(), 111);

    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bar.render(&image);
    EXPECT_EQ(image.pixelColor(50, 7), QColor(Qt::green));     // covered
    EXPECT_EQ(image.pixelColor(115, 7), QColor(Qt::white));    // thumb
    EXPECT_EQ(image.pixelColor(200, 7), QColor(Qt::darkGray)); // track
    // Row 1 lies above every picture's 6 or 8 rows here, so the transparent fill should show.
    EXPECT_EQ(image.pixelColor(200, 1).alpha(), 0);            // above the track

    QSignalSpy pressed(&bar, &QAbstractSlider::sliderPressed);
    QSignalSpy released(&bar, &QAbstractSlider::sliderReleased);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(6, 7)); // the start: a click jumps there
    EXPECT_EQ(bar.sliderPosition(), 0);
    EXPECT_TRUE(bar.isSliderDown());
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_EQ(released.size(), 1);
}

} // namespace
