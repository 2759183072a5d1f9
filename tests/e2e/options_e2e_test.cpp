// The options window of the real player under a private X server.
#include "core/inifile.h"
#include "playerunderx.h"

using namespace qor;
using namespace qor::test;

namespace {

class OptionsUnderX : public PlayerUnderX {
protected:
    // A player that has run before: its settings hold the key for the options window, so no
    // first-run box comes up.
    std::unique_ptr<OwnedProcess> startWithSettings() {
        IniFile settings(home.filePath("QOR.ini"));
        settings.writeInteger(u"HotKeys", u"Options", 0x4000 | 'O'); // Ctrl+O
        settings.writeBool(u"Playlist", u"Visible", false);
        settings.writeBool(u"Fading effect", u"General", false);
        auto player = startPlayer(playerBinary(), {"--home", home.path()});
        EXPECT_TRUE(waitForWindows(*player, 1));
        return player;
    }

    // Opens the options window by its key over the main window; its X window id.
    QString openOptions(const QProcess& player) {
        const QStringList known = windowsOf(player.processId());
        // Without a window manager the keys go to the window under the pointer.
        const QRect main = geometryOf(windowTitled(player, "^QOR Player"));
        moveTo(main.topLeft() + QPoint(60, 48)); // the time display
        xdotool({"key", "ctrl+o"});
        QString options;
        (void)QTest::qWaitFor(
            [&] {
                options = windowTitled(player, "^Настройки$");
                return !options.isEmpty() && mapped(options);
            },
            deadline(10000));
        return options;
    }
};

TEST_F(OptionsUnderX, OpensByItsKeyCentredOnTheScreen) {
    auto player = startWithSettings();
    const QString options = openOptions(*player);
    ASSERT_FALSE(options.isEmpty()) << "the options window did not open";
    const QRect place = geometryOf(options);
    EXPECT_EQ(place.size(), QSize(550, 288));
    EXPECT_LE(std::abs(place.center().x() - 512), 2);
    EXPECT_LE(std::abs(place.center().y() - 384), 2);
    saveArtefact(place, "options-output-page.png");
    terminate(*player);
}

} // namespace
