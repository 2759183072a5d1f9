/*
 * Checks SkinManager, which lists the packages in its skin folders, switches the current skin and
 * applies a hue and saturation to all painting. It also builds track bar pictures and restores its
 * choice from settings. Each test gets a temporary home with three packages: a readable Light, a
 * Broken one whose bytes are no zip, and one with the built-in skin's name, which must not replace
 * that skin.
 */
#include "core/config.h"
#include "skin/skinmanager.h"
#include "testsupport.h"
#include "zipfixture.h"

#include <QBuffer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::skin;

namespace {

// An 8 × 8 PNG of one colour, to use as a skin package picture.
QByteArray png(QColor color) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

class SkinManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QByteArray light =
            "[GLOBALINFO]\r\nAUTHOR=Light maker\r\nVERSION=2\r\n"
            "[MAIN]\r\nImage=main.png\r\n[BUTTON_HUGE]\r\nHotColor=#ff8800\r\n";
        test::writeFile(
            home.file("Skins/Light.asz"),
            test::makeZip({{"skin.ini", light}, {"main.png", png(QColor(19, 151, 244))}}));
        test::writeFile(home.file("Skins/Broken.asz"), "not a zip");
        test::writeFile(home.file("Skins/DorvanStyle.asz"),
                        "a package may not replace the built-in skin");
        // Only this folder is searched, so the names come from the three files above.
        manager.setSkinFolders({home.file("Skins")});
    }

    test::TempHome home;
    SkinManager manager;
};

TEST_F(SkinManagerTest, ListsAndSwitchesSkins) {
    // The built-in skin comes first; Broken is listed even though it cannot be read.
    EXPECT_EQ(manager.names(), QStringList({"DorvanStyle", "Broken", "Light"}));
    QSignalSpy changed(&manager, &SkinManager::skinChanged);
    EXPECT_TRUE(manager.setCurrentName("Light"));
    EXPECT_EQ(manager.skin().definition().author, "Light maker");
    EXPECT_EQ(manager.skin().hotColor("BUTTON_HUGE"), QColor(255, 136, 0));
    // A failed switch falls back to the built-in skin, which counts as a second change.
    EXPECT_FALSE(manager.setCurrentName("Broken"));
    EXPECT_EQ(manager.currentName(), "DorvanStyle");
    EXPECT_EQ(manager.skin().definition().author, "QOR Player");
    EXPECT_EQ(changed.size(), 2);

    EXPECT_EQ(manager.information("Light").version, "2");
    EXPECT_TRUE(manager.teaser("Light").isNull()); // none in its package
    // For the built-in name the manager gives a 100 × 100 teaser.
    EXPECT_EQ(manager.teaser("DorvanStyle").size(), QSize(100, 100));
    // An unknown name gives empty information rather than failing.
    EXPECT_TRUE(manager.information("Missing").author.isEmpty());
}

TEST_F(SkinManagerTest, TintRepaintsAndIsKeptAcrossSkins) {
    manager.setCurrentName("Light");
    QSignalSpy changed(&manager, &SkinManager::skinChanged);
    manager.setHue(180);
    manager.setHue(180); // no change, no signal
    EXPECT_EQ(changed.size(), 1);
    // The hue applies to painting through the manager, and it stays set when switching skins.
    const QColor turned = manager.paint("MAIN", QSize(8, 8)).pixelColor(4, 4);
    EXPECT_NEAR((turned.hsvHue() - QColor(19, 151, 244).hsvHue() + 360) % 360, 180, 2);
    manager.setCurrentName("DorvanStyle");
    EXPECT_EQ(manager.hue(), 180);
}

TEST_F(SkinManagerTest, TrackBarPicturesAndHighlights) {
    // Ratio 2.0 doubles each size: the thumb is 12 × 8, completed 217 × 6 and the slider 230 × 6
    // logical pixels.
    const TrackBarPictures bars = manager.trackBarPictures(QColor(10, 20, 30), 2.0);
    EXPECT_EQ(bars.thumb.size(), QSize(24, 16));
    EXPECT_EQ(bars.completed.size(), QSize(434, 12));
    EXPECT_EQ(bars.slider.size(), QSize(460, 12));
    // The given colour fills where the slider's rounded corner is transparent.
    EXPECT_EQ(bars.slider.pixelColor(0, 0), QColor(10, 20, 30)); // rounded corner: the panel
    EXPECT_NE(bars.thumb.pixelColor(12, 8), bars.thumbDown.pixelColor(12, 8));
    // Without a tint, the highlight text is the built-in skin's BUTTON_HUGE hot colour.
    EXPECT_EQ(bars.highlightText, QColor(19, 151, 244));
    EXPECT_TRUE(bars.highlight.isValid());

    // The highlights turn with the tint, as the pictures do (the visualisation is drawn in
    // one of them).
    manager.setHue(180);
    for (const auto& [plain, turned] : {std::pair{bars.highlight, manager.highlight()},
                                        std::pair{bars.highlightText, manager.highlightText()}})
        EXPECT_NEAR((turned.hsvHue() - plain.hsvHue() + 360) % 360, 180, 3);
    // Without a ratio argument the pictures still carry the manager's tinted highlight text.
    EXPECT_EQ(manager.trackBarPictures(QColor(10, 20, 30)).highlightText, manager.highlightText());
    // A skin that gives only one of them has the built-in skin's other.
    manager.setHue(0);
    manager.setCurrentName("Light");
    // Light's HotColor #ff8800 is (255, 136, 0); it gives only that colour, so the other highlight
    // stays the built-in one.
    EXPECT_EQ(manager.highlightText(), QColor(255, 136, 0));
    EXPECT_EQ(manager.highlight(), bars.highlight);
}

TEST_F(SkinManagerTest, StartUpChoice) {
    // restoreFromSettings reads what is written here: Name, HUE and Saturation in the Skin
    // section.
    IniFile settings = config();
    settings.writeString(u"Skin", u"Name", u"Light");
    settings.writeInteger(u"Skin", u"HUE", 30);
    settings.writeInteger(u"Skin", u"Saturation", -20);
    manager.restoreFromSettings();
    EXPECT_EQ(manager.currentName(), "Light");
    EXPECT_EQ(manager.hue(), 30);
    EXPECT_EQ(manager.saturation(), -20);
    settings.writeString(u"Skin", u"Name", u"Gone");
    manager.restoreFromSettings();
    // A name with no package falls back to the built-in skin.
    EXPECT_EQ(manager.currentName(), "DorvanStyle");
}

} // namespace

namespace {

TEST(ShippedSkins, LightHasEverySectionOfTheBuiltInSkin) {
    test::TempHome home;
    SkinManager manager;
    // No folders are set here, yet after restoreFromSettings the shipped Light must still be
    // listed.
    manager.restoreFromSettings();
    ASSERT_TRUE(manager.names().contains("Light"));
    ASSERT_TRUE(manager.setCurrentName("Light"));
    const auto& builtIn = Skin::builtIn().definition().sections;
    for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it)
        EXPECT_TRUE(manager.skin().hasSection(it.key())) << it.key().toStdString();
    // Equal counts with every built-in section present mean Light has no extra sections either.
    EXPECT_EQ(manager.skin().definition().sections.size(), builtIn.size());
}

} // namespace
