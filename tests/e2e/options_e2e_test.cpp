// The options window of the real player under a private X server.
#include "core/inifile.h"
#include "playerunderx.h"

#include <QSet>

using namespace qor;
using namespace qor::test;

namespace {

// How many different colours a picture holds: a bare background has one or two.
int colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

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
        // Without a window manager the keys go to the window under the pointer; the first
        // key may come before the window takes keys at all, so it is pressed until it works.
        const QRect main = geometryOf(windowTitled(player, "^QOR Player"));
        moveTo(main.topLeft() + QPoint(60, 48)); // the time display
        QString options;
        (void)QTest::qWaitFor(
            [&] {
                xdotool({"key", "ctrl+o"});
                return QTest::qWaitFor(
                    [&] {
                        options = windowTitled(player, "^Настройки$");
                        return !options.isEmpty() && mapped(options);
                    },
                    1000);
            },
            deadline(15000));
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
    // The output page has faded in: its lists are drawn right of the bar.
    const QRect page = QRect(place.x() + 191, place.y() + 6, 347, 271);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colours(grab(page)) > 20; }, deadline(5000)))
        << "the page was not drawn";
    saveArtefact(place, "options-output-page.png");
    terminate(*player);
}

// An update downloaded and verified by a portable copy waits beside the program until the
// next start, which puts it in place before anything else and runs on.
TEST_F(OptionsUnderX, APortableCopyTakesItsStagedUpdateAtTheNextStart) {
    const QString folder = scratch.filePath("portable-copy");
    ASSERT_TRUE(QDir().mkpath(folder + "/.update-staged/Language"));
    ASSERT_TRUE(QFile::copy(playerBinary(), folder + "/qor-player"));
    IniFile(folder + "/QOR.ini").writeBool(u"Playlist", u"Visible", false);
    writeFile(folder + "/.update-staged/Language/New.lng", "[AboutLang]\nLanguage=New\n");

    auto player = startPlayer(folder + "/qor-player", {});
    ASSERT_TRUE(waitForWindows(*player, 1));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Language/New.lng"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/.update-staged"));
    terminate(*player);
}

} // namespace
