// The options window of the real player under a private X server.
#include "core/inifile.h"
#include "netservers.h"
#include "playerunderx.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <QtEndian>
#include <cmath>
#include <vector>

using namespace qor;
using namespace qor::test;

namespace {

// What a capture output recorded: plain 16-bit stereo samples (a WAV writer does not take the
// seek that puts the track back in place), read at the rate the player was told to use.
struct Capture {
    int rate = 0;
    std::vector<qint16> left;
    double seconds() const { return rate ? double(left.size()) / rate : 0; }
    // The tone of the first quarter second, from its upward zero crossings.
    double firstTone() const {
        const std::size_t span = std::min(left.size(), std::size_t(rate / 4));
        int crossings = 0;
        for (std::size_t i = 1; i < span; ++i)
            crossings += left[i - 1] < 0 && left[i] >= 0;
        return span ? crossings * double(rate) / double(span) : 0;
    }
};

Capture readCapture(const QString& path, int rate) {
    const QByteArray bytes = readFile(path);
    Capture capture;
    capture.rate = rate;
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size() / 4; ++i)
        capture.left.push_back(qFromLittleEndian(samples[2 * i]));
    return capture;
}

// Places inside the options window (System open as on the first show) and its pages.
constexpr QPoint kUpdatesButton{103, 83};
constexpr QPoint kInterfaceCaption{60, 155};
constexpr QPoint kSkinsButton{103, 179}; // once Interface is open
constexpr QPoint kLanguageButton{103, 200};
constexpr QPoint kFirstLanguage{300, 25}; // English.lng, before Russian.lng
constexpr QPoint kSecondSkin{300, 170};   // Light, after the built-in skin
constexpr QPoint kUpdatePageButton{515, 265};

class OptionsUnderX : public PlayerUnderX {
protected:
    // A player that has run before: its settings hold the key for the options window, so no
    // first-run box comes up.
    static void writeSettings(const QString& file, bool playlistShown) {
        IniFile settings(file);
        settings.writeInteger(u"HotKeys", u"Options", 0x4000 | 'O'); // Ctrl+O
        settings.writeBool(u"Playlist", u"Visible", playlistShown);
        settings.writeBool(u"Fading effect", u"General", false);
    }
    std::unique_ptr<OwnedProcess> startWithSettings(bool playlistShown = false) {
        writeSettings(home.filePath("QOR.ini"), playlistShown);
        auto player = startPlayer(playerBinary(), {"--home", home.path()});
        EXPECT_TRUE(waitForWindows(*player, playlistShown ? 2 : 1));
        return player;
    }

    // A place in a window of the player, from the top left corner of its inside (below its
    // title bar).
    QPoint at(const QString& window, QPoint inside) {
        return geometryOf(window).topLeft() + QPoint(0, kTitleBar) + inside;
    }
    // The options window below the main window, out of the way of its menu and pictures.
    void moveAside(const QString& options) {
        xdotool({"windowmove", "--sync", options, "0", "470"});
        (void)QTest::qWaitFor([&] { return geometryOf(options).topLeft() == QPoint(0, 470); },
                              deadline(5000));
        QTest::qWait(deadline(200));
    }
    // The main menu as it shows from the player's icon, then closed again.
    QImage mainMenuPicture(const QProcess& player) {
        const QStringList known = windowsOf(player.processId());
        click(kIcon);
        const QString menu = waitForNewWindowOrMenu(player, known);
        QTest::qWait(deadline(300));
        const QImage picture = menu.isEmpty() ? QImage() : grab(geometryOf(menu));
        xdotool({"key", "Escape"});
        (void)QTest::qWaitFor([&] { return windowsOf(player.processId()).size() == known.size(); },
                              deadline(5000));
        return picture;
    }
    QString waitForNewWindowOrMenu(const QProcess& player, const QStringList& known) {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString& id : windowsOf(player.processId()))
                    if (!known.contains(id))
                        found = id;
                return !found.isEmpty();
            },
            deadline(5000));
        return found;
    }

    // Opens the options window by its key over the main window; its X window id.
    QString openOptions(const QProcess& player) {
        const QStringList known = windowsOf(player.processId());
        // Without a window manager the keys go to the window under the pointer; the first
        // key may come before the window takes keys at all, so it is pressed until it works.
        moveTo(kMainWindow.topLeft() + QPoint(60, 48)); // the time display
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
    EXPECT_EQ(place.size(), QSize(550, kTitleBar + 288));
    EXPECT_LE(std::abs(place.center().x() - 512), 2);
    EXPECT_LE(std::abs(place.center().y() - 384), 2);
    // The output page has faded in: its lists are drawn right of the bar.
    const QRect page = QRect(place.x() + 191, place.y() + kTitleBar + 6, 347, 271);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colourCount(grab(page)) > 20; }, deadline(5000)))
        << "the page was not drawn";
    saveArtefact(place, "options-output-page.png");
    terminate(*player);
}

// The rate changed on the output page while a file plays: the sound restarts at the new rate
// where the track was. The track is twelve one-second tones, 200, 300, ... 1300 Hz, so what is
// heard first after the change tells where in the track it went on.
TEST_F(OptionsUnderX, ChangingTheRateGoesOnWhereTheTrackWas) {
    const QString track = scratch.filePath("steps.wav");
    QStringList args = {"-n", "-r", "44100", "-c", "2", "-b", "16", track};
    for (int i = 0; i < 12; ++i) {
        if (i > 0)
            args << ":";
        args << "synth"
             << "1"
             << "sine" << QString::number(200 + 100 * i);
    }
    runTool("sox", args);
    const QString capture = scratch.filePath("heard.wav");
    m_env.insert("QOR_AUDIO_SINK",
                 "audioconvert ! audio/x-raw,format=S16LE ! filesink sync=true location=" +
                     capture);
    IniFile(home.filePath("QOR.ini")).writeInteger(u"System", u"OutputRate", 1); // 44100 Hz
    auto player = startWithSettings();
    ASSERT_TRUE(handOver({track}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(capture).size() > 0; }, deadline(10000)));
    QElapsedTimer playing;
    playing.start();
    const QString options = openOptions(*player);
    ASSERT_FALSE(options.isEmpty());
    QTest::qWait(std::max<qint64>(0, 4000 - playing.elapsed()));

    // The rate list, the third of the page: 44100 Hz, and the one below it.
    const QPoint rateList = at(options, QPoint(364, 166));
    const QStringList known = windowsOf(player->processId());
    click(rateList);
    ASSERT_TRUE(waitForWindows(*player, known.size() + 1)) << "the list did not open";
    QTest::qWait(deadline(300)); // the list takes the keyboard a moment after it shows
    const double changedAt = double(playing.elapsed()) / 1000;
    xdotool({"key", "Down", "Return"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return IniFile(home.filePath("QOR.ini")).readInteger(u"System", u"OutputRate", -1) == 2;
        },
        deadline(5000)))
        << "22050 Hz was not chosen";

    // At the end of the list the player stops and shows its own name again.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return hasWindowTitled(*player, "^QOR Player$"); }, deadline(30000)));
    // The new output recorded from the change on: read at 22050 Hz, its tones and its length
    // are right only if it played at that rate.
    const Capture heard = readCapture(capture, 22050);
    const int step = int(std::lround((heard.firstTone() - 200) / 100));
    EXPECT_NEAR(step, changedAt, 1.5) << heard.firstTone() << " Hz first";
    EXPECT_NEAR(heard.seconds(), 12 - step, 1.2);
    terminate(*player);
}

// The language page with the playlist window open: a double click on English re-texts the
// open windows at once, the main menu included.
TEST_F(OptionsUnderX, SwitchingToEnglishReTextsTheOpenWindows) {
    auto player = startWithSettings(true);
    ASSERT_TRUE(waitForTitle(*player, "^Плейлист$"));
    const QImage russianMenu = mainMenuPicture(*player);
    ASSERT_FALSE(russianMenu.isNull()) << "the main menu did not open";
    const QString options = openOptions(*player);
    ASSERT_FALSE(options.isEmpty());
    moveAside(options);
    click(at(options, kInterfaceCaption));
    click(at(options, kLanguageButton));
    QTest::qWait(deadline(600)); // the page fades in
    doubleClick(at(options, kFirstLanguage));

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return IniFile(home.filePath("QOR.ini")).readString(u"Language", u"Current", {}) ==
                   "English.lng";
        },
        deadline(10000)));
    EXPECT_TRUE(waitForTitle(*player, "^Playlist$"));
    EXPECT_TRUE(waitForTitle(*player, "^Options$"));
    const QImage englishMenu = mainMenuPicture(*player);
    EXPECT_FALSE(englishMenu.isNull());
    EXPECT_NE(englishMenu, russianMenu);
    englishMenu.save(QStringLiteral(QOR_TEST_ARTEFACTS "/main-menu-English.png"));
    terminate(*player);
}

// The skins page: a click on the light skin repaints the main window in it and keeps it.
TEST_F(OptionsUnderX, ChoosingTheLightSkinRepaintsTheMainWindow) {
    auto player = startWithSettings();
    const QString options = openOptions(*player);
    ASSERT_FALSE(options.isEmpty());
    moveAside(options);
    const double dark = meanBrightness(grab(kMainWindow));
    click(at(options, kInterfaceCaption));
    click(at(options, kSkinsButton));
    QTest::qWait(deadline(600));
    click(at(options, kSecondSkin));

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return IniFile(home.filePath("QOR.ini")).readString(u"Skin", u"Name", {}) == "Light";
        },
        deadline(10000)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return meanBrightness(grab(kMainWindow)) > dark + 60; },
                                deadline(10000)))
        << "from " << dark << " to " << meanBrightness(grab(kMainWindow));
    saveArtefact(kMainWindow, "main-window-Light-from-the-options.png");
    saveArtefact(geometryOf(options), "options-skins-page.png");
    terminate(*player);
}

// The update page of a portable copy against a local HTTPS server: first no newer build, then
// one whose package does not match its checksum, which is refused and leaves nothing behind.
TEST_F(OptionsUnderX, ChecksForUpdatesAtTheUpdateServer) {
    HttpsFileServer server;
    ASSERT_TRUE(server.running());
    const QString folder = scratch.filePath("portable-copy");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(playerBinary(), folder + "/qor-player"));
    writeFile(folder + "/portable", "");
    writeSettings(folder + "/QOR.ini", false);
    IniFile(folder + "/QOR.ini").writeString(u"Update", u"Url", server.url());
    m_env.insert("QOR_UPDATE_CA_FILE", server.caFile());
    server.serve("/update/version.inf", "[Version]\nBuild=745\nDescription=Beta Build 745\n");
    auto player = startPlayer(folder + "/qor-player", {});
    ASSERT_TRUE(waitForWindows(*player, 1));
    const QString options = openOptions(*player);
    ASSERT_FALSE(options.isEmpty());
    click(at(options, kUpdatesButton));
    QTest::qWait(deadline(600));

    click(at(options, kUpdatePageButton)); // "Проверить"
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests("/update/version.inf") == 1; },
                                deadline(15000)));
    QTest::qWait(deadline(500));
    saveArtefact(geometryOf(options), "options-update-latest.png");

    const QByteArray package = "PK not the package the version file describes";
    server.serve("/update/qor-player-746.zip", package);
    server.serve("/update/version.inf",
                 "[Version]\nBuild=746\nDescription=Beta Build 746\n[Changes]\n1=Faster\n"
                 "[Download " +
                     QSysInfo::buildCpuArchitecture().toUtf8() +
                     "]\nUrl=qor-player-746.zip\nSize=" + QByteArray::number(package.size()) +
                     "\nSHA256=" + QByteArray(64, 'a') + "\n");
    click(at(options, kUpdatePageButton)); // "Проверить" again: a newer build
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests("/update/version.inf") == 2; },
                                deadline(15000)));
    QTest::qWait(deadline(500));
    saveArtefact(geometryOf(options), "options-update-available.png");
    click(at(options, kUpdatePageButton)); // "Обновить"
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests("/update/qor-player-746.zip") == 1; },
                                deadline(15000)));
    QTest::qWait(deadline(1000));
    saveArtefact(geometryOf(options), "options-update-refused.png");
    EXPECT_FALSE(QFileInfo::exists(folder + "/.update-staged"));
    EXPECT_EQ(QDir(folder).entryList({".update-*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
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
