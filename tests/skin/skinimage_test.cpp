/*
 * Checks reading a skin definition and three image helpers. recolored turns hue and scales
 * saturation, withMagentaTransparent and transparentArea make and find magenta holes, and
 * nineSlice stretches a frame while keeping its borders.
 */
#include "skin/skindefinition.h"
#include "skin/skinimage.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace qor::skin;

namespace {

TEST(SkinDefinition, SectionsAndTheirValues) {
    // [Main] is stored as MAIN, so section names are upper-cased; the BROKEN section holds values
    // that cannot be used.
    const auto skin =
        parseSkinDefinition("[GLOBALINFO]\r\nAUTHOR=Dorvan\r\nVERSION=2.5\r\nFontColor=#d8dde6\r\n"
                            "[Main]\r\nImage=main.svg\r\nStates=1\r\nMargins=8,6,8,6\r\n"
                            "[PLAY_BTN]\r\nImage=play.png\r\nStates=4\r\n"
                            "[BUTTON_HUGE]\r\nColor=#48505c\r\nHotColor=#1397f4\r\n"
                            "[BROKEN]\r\nStates=9\r\nMargins=1,2,3\r\nColor=not a colour\r\n");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->author, "Dorvan");
    EXPECT_EQ(skin->version, "2.5");
    EXPECT_EQ(skin->fontColor, QColor(0xd8, 0xdd, 0xe6));
    ASSERT_TRUE(skin->sections.contains("MAIN"));
    EXPECT_EQ(skin->sections["MAIN"].image, "main.svg");
    EXPECT_EQ(skin->sections["MAIN"].margins, QMargins(8, 6, 8, 6));
    EXPECT_EQ(skin->sections["PLAY_BTN"].states, 4);
    EXPECT_EQ(skin->sections["BUTTON_HUGE"].hotColor, QColor(19, 151, 244));
    const SkinSection& broken = skin->sections["BROKEN"];
    // Unusable values give defaults: States 9 becomes 1, three margins give none, and an
    // unreadable colour stays invalid.
    EXPECT_EQ(broken.states, 1);
    EXPECT_TRUE(broken.margins.isNull());
    EXPECT_FALSE(broken.color.isValid());
    // A text without a GLOBALINFO section, or no text at all, gives no definition.
    EXPECT_FALSE(parseSkinDefinition("[MAIN]\r\nImage=x.png\r\n"));
    EXPECT_FALSE(parseSkinDefinition({}));
}

TEST(SkinImage, HueAndSaturation) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(19, 151, 244));
    image.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    const QColor accent(19, 151, 244);

    // Hue 0 with saturation 100 leaves the pixel as it was.
    const QImage same = recolored(image, 0, 100);
    EXPECT_EQ(same.pixelColor(0, 0), accent);
    const QColor turned = recolored(image, 180, 100).pixelColor(0, 0);
    EXPECT_NEAR((turned.hsvHue() - accent.hsvHue() + 360) % 360, 180, 1);
    EXPECT_NEAR(turned.hsvSaturation(), accent.hsvSaturation(), 2);
    EXPECT_NEAR(turned.value(), accent.value(), 2);
    // Saturation runs from -100, which greys fully, through 0, which halves it, to 100, which
    // keeps it.
    EXPECT_EQ(recolored(image, 0, -100).pixelColor(0, 0).hsvSaturation(), 0);
    EXPECT_NEAR(recolored(image, 0, 0).pixelColor(0, 0).hsvSaturation(), accent.hsvSaturation() / 2,
                2);
    // A fully transparent pixel stays transparent after the turn.
    EXPECT_EQ(recolored(image, 180, 100).pixelColor(1, 0).alpha(), 0);
}

TEST(SkinImage, MagentaHolesAndWindowMask) {
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    image.setPixelColor(0, 0, QColor(255, 0, 255));
    image.setPixelColor(3, 0, QColor(255, 0, 255));
    const QImage holed = withMagentaTransparent(image);
    EXPECT_EQ(holed.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(holed.pixelColor(1, 0).alpha(), 255);
    // Only the two pure magenta pixels are in the region.
    EXPECT_EQ(transparentArea(holed), QRegion(0, 0, 1, 1) + QRegion(3, 0, 1, 1));
}

TEST(SkinImage, NineSliceKeepsTheBorders) {
    // A 6 x 6 frame: a 2-pixel red border around a blue middle.
    QImage frame(6, 6, QImage::Format_ARGB32);
    frame.fill(Qt::red);
    QPainter(&frame).fillRect(2, 2, 2, 2, Qt::blue);
    // The borders keep their 2 pixels, and only the middle stretches, from 2 × 2 to 36 × 16.
    const QImage big = nineSlice(frame, QMargins(2, 2, 2, 2), QSize(40, 20));
    ASSERT_EQ(big.size(), QSize(40, 20));
    for (const QPoint p :
         {QPoint(0, 0), QPoint(1, 1), QPoint(39, 19), QPoint(38, 0), QPoint(20, 1), QPoint(1, 10)})
        EXPECT_EQ(big.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(2, 2), QPoint(20, 10), QPoint(37, 17)})
        EXPECT_EQ(big.pixelColor(p), QColor(Qt::blue)) << p.x() << "," << p.y();
    // Margins larger than the target still give an image of the size asked for.
    EXPECT_EQ(nineSlice(frame, QMargins(50, 50, 50, 50), QSize(3, 3)).size(), QSize(3, 3));
}

} // namespace
