/*
 * Tests the QPalette that paletteOf builds from a SkinManager's current skin. The fixture points
 * the manager at the shipped skins folder and at a Skins folder under a temporary home. The first
 * test checks exact colours and contrast rules for the two shipped skins. The second checks that
 * hue and saturation settings turn the face, selection and link colours. The third writes a sparse
 * skin zip into the home folder and shows that roles it does not set keep the colours the manager
 * gave before it was chosen.
 */
#include "skin/skinmanager.h"
#include "skin/skinpalette.h"
#include "testsupport.h"
#include "zipfixture.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::skin;

namespace {

// How far apart two colours read, on the 0..255 lightness scale.
int lightnessGap(const QColor& a, const QColor& b) {
    // The order of the two colours does not matter: lightness 20 against 230 gives 210 either way.
    return std::abs(a.lightness() - b.lightness());
}

class SkinPaletteTest : public ::testing::Test {
protected:
    // SetUp runs before each test, so every test starts with both folders: the shipped folder
    // first, then the home's Skins folder, where the sparse test writes its own skin.
    void SetUp() override {
        manager.setSkinFolders({QStringLiteral(QOR_DATA_OUTPUT_DIR "/Skins"), home.file("Skins")});
    }

    test::TempHome home;
    SkinManager manager;
};

TEST_F(SkinPaletteTest, ColoursComeFromTheShippedSkinsFaces) {
    struct Expected {
        const char* skin;
        QColor window, base, button, tip, text, highlight, accent;
        bool dark;
    };
    // The faces' fills and the colours of skin.ini (tools/make_skin_parts.py writes them).
    const Expected skins[] = {
        {"DorvanStyle", QColor(0x23272e), QColor(0x171a1f), QColor(0x2b3038), QColor(0x343a44),
         QColor(0xd8dde6), QColor(0x3a414c), QColor(0x1397f4), true},
        {"Light", QColor(0xf1f3f6), QColor(0xffffff), QColor(0xeef1f5), QColor(0xfffbe6),
         QColor(0x2a3038), QColor(0xc9d3df), QColor(0x0f7fd6), false},
    };
    for (const Expected& expected : skins) {
        SCOPED_TRACE(expected.skin);
        // ASSERT ends the test if the skin cannot be selected, so palette checks never run against
        // the wrong skin.
        ASSERT_TRUE(manager.setCurrentName(QString::fromLatin1(expected.skin)));
        const QPalette palette = paletteOf(manager);
        EXPECT_EQ(palette.color(QPalette::Window), expected.window);
        EXPECT_EQ(palette.color(QPalette::Base), expected.base);
        EXPECT_EQ(palette.color(QPalette::Button), expected.button);
        EXPECT_EQ(palette.color(QPalette::ToolTipBase), expected.tip);
        // All five text roles must carry the skin's one font colour.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                          QPalette::ToolTipText, QPalette::HighlightedText})
            EXPECT_EQ(palette.color(role), expected.text) << role;
        EXPECT_EQ(palette.color(QPalette::Highlight), expected.highlight);
        EXPECT_EQ(palette.color(QPalette::Link), expected.accent);
        EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Window), expected.window);

        // Dark on light or light on dark, readable everywhere text is written.
        EXPECT_EQ(palette.color(QPalette::Window).lightness() < 128, expected.dark);
        // Each text role must differ by more than 100 lightness units from the ground it is drawn
        // on, whether the skin is dark or light.
        for (auto [textRole, ground] : {std::pair{QPalette::Text, QPalette::Base},
                                        {QPalette::WindowText, QPalette::Window},
                                        {QPalette::ButtonText, QPalette::Button},
                                        {QPalette::ToolTipText, QPalette::ToolTipBase},
                                        {QPalette::HighlightedText, QPalette::Highlight}})
            EXPECT_GT(lightnessGap(palette.color(textRole), palette.color(ground)), 100)
                << textRole;
        // A shade Fusion draws a light line with is lighter than the face, a dark one darker.
        EXPECT_GT(palette.color(QPalette::Light).lightness(),
                  palette.color(QPalette::Button).lightness());
        EXPECT_LT(palette.color(QPalette::Dark).lightness(),
                  palette.color(QPalette::Button).lightness());
        // Disabled and placeholder text sit between the text and its ground.
        for (auto [group, role] : {std::pair{QPalette::Disabled, QPalette::Text},
                                   {QPalette::Active, QPalette::PlaceholderText}}) {
            // For DorvanStyle, disabled and placeholder text must be lighter than Base 0x171a1f.
            // For Light, they must be darker than white Base. A gap of over 30 from both Base and
            // full text keeps them apart from each.
            const int faded = palette.color(group, role).lightness();
            EXPECT_GT(lightnessGap(palette.color(group, role), palette.color(QPalette::Base)), 30);
            EXPECT_GT(lightnessGap(palette.color(group, role), expected.text), 30);
            EXPECT_EQ(faded > expected.base.lightness(), expected.dark) << role;
        }
    }
    // These switches are not checked again: the loop above already asserted that both names
    // select.
    manager.setCurrentName(QStringLiteral("Light"));
    const QColor light = paletteOf(manager).color(QPalette::Window);
    manager.setCurrentName(QStringLiteral("DorvanStyle"));
    // Light's window must be more than 150 lightness units above DorvanStyle's, which keeps the
    // two skins clearly apart.
    EXPECT_GT(light.lightness(), paletteOf(manager).color(QPalette::Window).lightness() + 150);
}

TEST_F(SkinPaletteTest, TintTurnsFacesAndSelection) {
    manager.setCurrentName(QStringLiteral("Light"));
    const QPalette plain = paletteOf(manager);
    // A hue of 180 should move each turned role halfway round the colour wheel.
    manager.setHue(180);
    const QPalette turned = paletteOf(manager);
    for (auto role : {QPalette::Window, QPalette::Highlight, QPalette::Link}) {
        SCOPED_TRACE(role);
        EXPECT_NE(turned.color(role), plain.color(role));
        // Adding 360 before the modulo keeps the difference non-negative. For example, plain 210
        // turned to 30 gives (30 − 210 + 360) % 360 = 180. The tolerance of 3 allows for rounding
        // in the colour conversion.
        EXPECT_NEAR((turned.color(role).hsvHue() - plain.color(role).hsvHue() + 360) % 360, 180, 3);
    }
    // A saturation of −100 removes all colour: the link ends with hsvSaturation 0.
    manager.setSaturation(-100);
    EXPECT_EQ(paletteOf(manager).color(QPalette::Link).hsvSaturation(), 0);
}

TEST_F(SkinPaletteTest, WhatASkinLeavesOutKeepsTheBuiltInColour) {
    // Only buttons and a selection colour of its own: no window face, no font colour, no accent.
    const QByteArray ini = "[GLOBALINFO]\r\nAUTHOR=Me\r\n"
                           "[BUTTON]\r\nImage=button.svg\r\n"
                           "[BUTTON_HUGE]\r\nColor=#804020\r\n";
    const QByteArray button =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
        "<rect width=\"24\" height=\"24\" fill=\"#10a010\"/></svg>";
    test::writeFile(home.file("Skins/Sparse.asz"),
                    test::makeZip({{"skin.ini", ini}, {"button.svg", button}}));
    // This is read before Sparse is selected, and serves as the reference for the roles Sparse
    // leaves out.
    const QPalette builtIn = paletteOf(manager);
    ASSERT_TRUE(manager.setCurrentName(QStringLiteral("Sparse")));
    const QPalette sparse = paletteOf(manager);
    // The button face comes from the fill of button.svg, #10a010, not from a colour in skin.ini.
    EXPECT_EQ(sparse.color(QPalette::Button), QColor(0x10a010));
    // The selection comes from Color under [BUTTON_HUGE].
    EXPECT_EQ(sparse.color(QPalette::Highlight), QColor(0x804020));
    for (auto role :
         {QPalette::Window, QPalette::Base, QPalette::ToolTipBase, QPalette::Text, QPalette::Link})
        EXPECT_EQ(sparse.color(role), builtIn.color(role)) << role;
}

} // namespace
