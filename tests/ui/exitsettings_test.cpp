/*
 * Checks how writeExitSettings puts the player's exit state into an IniDocument. The first test
 * fills every field, saves through the config file created in a temporary home, and compares the
 * bytes with a golden file, so key order and formatting both count. The second starts from an
 * empty document with only a skin name and checks which keys and sections are left out.
 */
#include "core/config.h"
#include "core/inidocument.h"
#include "testsupport.h"
#include "ui/exitsettings.h"

#include <gtest/gtest.h>

using namespace qor;
using qor::test::readFile;

TEST(ExitSettings, WrittenInTheirOrderIntoTheCreatedFile) {
    test::TempHome home;
    // config() is taken inside the TempHome's scope, so the file it creates is the one
    // home.file("QOR.ini") reads back for the byte comparison.
    IniFile file = config();
    ASSERT_TRUE(createConfigIfMissing(file));
    ExitSettings settings;
    settings.stayOnTop = true;
    settings.skinName = QStringLiteral("Light");
    settings.programPosition = {120, 80};
    settings.playlistBounds = QRect(120, 220, 330, 230);
    settings.playlistVisible = false;
    settings.volume = 128;
    settings.visualisation = 4;
    settings.playMode = PlayMode::RepeatPlaylist;
    settings.timeRemaining = true;
    settings.trayPanel = ExitSettings::TrayPanel{{776, 747}, true};
    IniDocument document = file.load();
    writeExitSettings(document, settings);
    ASSERT_TRUE(file.save(document));
    EXPECT_EQ(readFile(home.file("QOR.ini")),
              readFile(QStringLiteral(QOR_TEST_DATA "/ui/data/QOR.exit.golden")));
}

TEST(ExitSettings, LeavesOutWhatDoesNotExist) {
    IniDocument document;
    ExitSettings settings;
    settings.skinName = QStringLiteral("DorvanStyle");
    // Only skinName is set, so the playlist bounds, visibility and tray panel have nothing to
    // write, while the play mode and the version are written regardless, with "none" for the unset
    // mode.
    writeExitSettings(document, settings);
    EXPECT_FALSE(document.value(u"Playlist", u"Top"));
    EXPECT_FALSE(document.value(u"Playlist", u"Visible"));
    EXPECT_FALSE(document.hasSection(u"Tray"));
    EXPECT_EQ(document.value(u"Playing Mode", u"Type"), "none");
    EXPECT_EQ(document.value(u"QOR", u"Version"), "0.7.4.5");
}
