/*
 * Checks Skin, which holds a parsed skin and paints its sections into images. The tests use the
 * built-in skin, one loaded from the shipped Light package, and small packages made in memory.
 * paint takes a section, a size in logical pixels, a frame state, a device pixel ratio and a hue
 * turn. Sections with colours only paint a null image, and magenta in pictures becomes
 * transparent.
 */
#include "skin/skin.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace qor::skin;

namespace {

TEST(Skin, BuiltInPaintsItsSections) {
    const Skin& skin = Skin::builtIn();
    EXPECT_EQ(skin.definition().author, "QOR Player");
    EXPECT_EQ(skin.hotColor("BUTTON_HUGE"), QColor(19, 151, 244));
    EXPECT_TRUE(skin.fontColor().isValid());
    for (const char* section : {"MAIN", "PROGRESS_THUMB", "PROGRESS_THUMB_DOWN",
                                "PROGRESS_COMPLETED", "PROGRESS_SLIDER", "SKIN_PREVIEW"})
        EXPECT_TRUE(skin.hasSection(section)) << section;

    // At ratio 1 the image has exactly the size asked for.
    const QImage bar = skin.paint("PROGRESS_SLIDER", QSize(230, 6));
    EXPECT_EQ(bar.size(), QSize(230, 6));
    // At ratio 2 the image holds twice the pixels each way and carries the ratio, so it still
    // draws at 230 × 6.
    const QImage sharp = skin.paint("PROGRESS_SLIDER", QSize(230, 6), FrameState::Normal, 2.0);
    EXPECT_EQ(sharp.size(), QSize(460, 12));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_TRUE(skin.paint("BUTTON_HUGE", QSize(10, 10)).isNull()); // colours only

    // Rounded corners: the main window's mask leaves them out.
    const QRegion holes = skin.transparentArea("MAIN", QSize(275, 116));
    EXPECT_TRUE(holes.contains(QPoint(0, 0)));
    EXPECT_TRUE(holes.contains(QPoint(274, 115)));
    EXPECT_FALSE(holes.contains(QPoint(137, 58)));
}

// What the windows ask the skin for: the main window, the tray panel, forms and dialogs; in
// the built-in skin and in the shipped light one.
TEST(Skin, ShippedSkinsHaveTheWindowsSections) {
    QStringList wanted = {"MAIN",         "PREV_BTN",    "PLAY_BTN",    "PAUSE_BTN",
                          "STOP_BTN",     "NEXT_BTN",    "OPEN_BTN",    "PLAYLIST_BTN",
                          "OPTIONS_BTN",  "STAY_ON_TOP", "HTRAY_BTN",   "MIN_BTN",
                          "CLOSE_BTN",    "MUTE_BTN",    ":",           "PLAY_ICON",
                          "PAUSE_ICON",   "S%",          "S:",          "CHECKBOX",
                          "MP3",          "WAV",         "WMA",         "OGG",
                          "MID",          "TRAY",        "TRAY_BACK",   "TRAY_FIXPANEL",
                          "TRAY_NEXT",    "TRAY_OPEN",   "TRAY_PAUSE",  "TRAY_PLAY",
                          "TRAY_RESTORE", "TRAY_STOP",   "BUTTON_HUGE", "SKIN_PREVIEW"};
    wanted << QStringList{"FORM",       "BAR",         "BARTITLE",    "WEBBUTTON",  "EDIT",
                          "GROUPBOX",   "RADIOBUTTON", "COMBOBOX",    "TRACKBAR",   "GAUGE",
                          "BUTTON",     "BUTTON_BIG",  "PANEL",       "HINT",       "ICOLINE",
                          "OPTN_TITLE", "PLS_TITLE",   "ABOUT_TITLE", "TAGS_TITLE", "TAGS_V_TITLE",
                          "QUEUE_TITL"};
    wanted << QStringList{"MODE_ONE", "MODE_REPEAT_TRACK", "MODE_REPEAT_PLAYLIST", "MODE_RANDOM"};
    for (char d = '0'; d <= '9'; ++d)
        wanted << QString(QChar(d)) << QStringLiteral("S") + QChar(d)
               << QStringLiteral("BS") + QChar(d);
    const auto light = SkinPackage::open(QStringLiteral(QOR_DATA_OUTPUT_DIR "/Skins/Light.asz"));
    ASSERT_TRUE(light);
    const auto lightSkin = Skin::fromPackage(*light);
    ASSERT_TRUE(lightSkin);
    for (const QString& section : wanted) {
        EXPECT_TRUE(Skin::builtIn().hasSection(section)) << section.toStdString();
        EXPECT_TRUE(lightSkin->hasSection(section)) << "Light: " << section.toStdString();
    }
    // Buttons have their four states side by side.
    EXPECT_EQ(Skin::builtIn().definition().sections.value("PLAY_BTN").states, 4);
    EXPECT_EQ(Skin::builtIn().paint("PLAY_BTN", QSize(23, 23), FrameState::Hot).size(),
              QSize(23, 23));
}

TEST(Skin, HueTurnsTheAccent) {
    const Skin& skin = Skin::builtIn();
    const QColor plain = skin.paint("PROGRESS_COMPLETED", QSize(40, 6)).pixelColor(20, 5);
    const QColor turned =
        skin.paint("PROGRESS_COMPLETED", QSize(40, 6), FrameState::Normal, 1.0, 180)
            .pixelColor(20, 5);
    EXPECT_NEAR(plain.hsvHue(), QColor(19, 151, 244).hsvHue(), 6);
    // Adding 360 before the modulo keeps the difference in 0 to 359: hues 200 and 20 give (20 −
    // 200 + 360) % 360 = 180.
    EXPECT_NEAR((turned.hsvHue() - plain.hsvHue() + 360) % 360, 180, 2);
}

TEST(Skin, PackagesMustHoldTheirPictures) {
    const QByteArray ini = "[GLOBALINFO]\r\nAUTHOR=Me\r\n[MAIN]\r\nImage=main.png\r\n";
    // The definition names main.png, so a package without it, or with bytes that are no PNG, gives
    // no skin.
    EXPECT_FALSE(Skin::fromPackage(*SkinPackage::fromFiles({{"skin.ini", ini}})));
    EXPECT_FALSE(
        Skin::fromPackage(*SkinPackage::fromFiles({{"skin.ini", ini}, {"main.png", "not png"}})));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const auto skin = Skin::fromPackage(
        *SkinPackage::fromFiles({{"skin.ini", ini}, {"main.png", png}, {"skin_teaser.png", png}}));
    ASSERT_TRUE(skin);
    // The picture is all magenta, so every painted pixel is transparent.
    EXPECT_EQ(skin->paint("MAIN", QSize(8, 8)).pixelColor(3, 3).alpha(), 0); // magenta holes
    // A package's skin_teaser.png becomes its teaser; the built-in skin has none.
    EXPECT_FALSE(skin->teaser().isNull());
    EXPECT_TRUE(Skin::builtIn().teaser().isNull());
}

} // namespace

TEST(Skin, NarrowOneKeepsItsSegments) {
    // The digit 1 is painted into a narrow 10 × 20 box.
    const QImage one = Skin::builtIn().paint("1", QSize(10, 20));
    int lit = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            lit += one.pixelColor(x, y).blue() > 200;
    EXPECT_GT(lit, 10);
}
