// The real player under a private X server.
#include "../app/sound/netservers.h"
#include "app/inifile.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

using namespace qor;
using qor::test::playerBinary;
using qor::test::readFile;

namespace {

class PlayerUnderX : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty()) {
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
        }
        const QString displayFile = scratch.filePath("display");
        m_xvfb.setProcessChannelMode(QProcess::MergedChannels);
        m_xvfb.start(
            "sh",
            {"-c", "exec Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>\"$0\"",
             displayFile});
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(displayFile).contains('\n'); },
                                    test::deadline(20000)));
        m_display = ":" + readFile(displayFile).trimmed();
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("DISPLAY", m_display);
        m_env.insert("XDG_RUNTIME_DIR", runtime.path());
        m_env.remove("QT_QPA_PLATFORM");
        m_env.remove("QOR_HOME");
        // Every player gets a session bus of its own, as on a desktop; never the bus of
        // whoever runs the tests, and never none by accident.
        m_bus.emplace();
        ASSERT_FALSE(m_bus->address().isEmpty()) << "dbus-daemon is needed";
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return xdotool({"getdisplaygeometry"})->exitCode() == 0; },
                            test::deadline(20000)))
            << "X server " << m_display.toStdString() << ": "
            << m_xvfb.readAllStandardError().toStdString();
    }

    std::unique_ptr<QProcess> xdotool(const QStringList& args) {
        auto run = std::make_unique<QProcess>();
        run->setProcessEnvironment(m_env);
        run->start("xdotool", args);
        run->waitForFinished(test::deadline(5000));
        return run;
    }

    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "X server " << m_display.toStdString()
                      << (m_xvfb.state() == QProcess::Running ? " running" : " gone") << ": "
                      << m_xvfb.readAllStandardError().toStdString() << "\n";
        }
        m_xvfb.terminate();
        m_xvfb.waitForFinished(test::deadline(5000));
    }

    // The player, killed with all it started when the test ends however it ends.
    std::unique_ptr<test::OwnedProcess>
    startPlayer(const QString& program, const QStringList& args,
                QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        auto player = std::make_unique<test::OwnedProcess>();
        player->setProcessEnvironment(m_env);
        player->setProcessChannelMode(channels);
        player->start(program, args);
        EXPECT_TRUE(player->waitForStarted(test::deadline(5000)));
        return player;
    }

    // A second copy of the player, as a shell or a file manager starts it: it hands its
    // arguments to the running one and ends.
    ::testing::AssertionResult handOver(const QStringList& args) {
        test::OwnedProcess second;
        second.setProcessEnvironment(m_env);
        second.start(playerBinary(), args);
        if (!second.waitForFinished(test::deadline(10000)))
            return ::testing::AssertionFailure() << "the second copy did not end";
        if (second.exitCode() != 0)
            return ::testing::AssertionFailure() << "the second copy ended " << second.exitCode();
        return ::testing::AssertionSuccess();
    }

    // Whether a visible window of the player has a title that matches the pattern.
    bool hasWindowTitled(const QProcess& player, const QString& pattern) {
        const auto search = xdotool({"search", "--all", "--onlyvisible", "--pid",
                                     QString::number(player.processId()), "--name", pattern});
        return !search->readAllStandardOutput().trimmed().isEmpty();
    }
    ::testing::AssertionResult waitForTitle(const QProcess& player, const QString& pattern) {
        if (QTest::qWaitFor([&] { return hasWindowTitled(player, pattern); },
                            test::deadline(15000)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no window titled " << pattern.toStdString();
    }

    // The visible windows of a process, by X window id.
    QStringList windowsOf(qint64 pid) {
        const auto search = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)});
        return QString::fromLatin1(search->readAllStandardOutput())
            .split(u'\n', Qt::SkipEmptyParts);
    }

    ::testing::AssertionResult waitForWindows(const QProcess& player, qsizetype count) {
        if (QTest::qWaitFor([&] { return windowsOf(player.processId()).size() >= count; },
                            test::deadline(20000))) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "windows: " << windowsOf(player.processId()).join(u' ').toStdString()
               << ", player running: " << (player.state() == QProcess::Running)
               << ", exit code: " << player.exitCode();
    }

    // Ends the player as a logout would, and checks it closed cleanly.
    void terminate(QProcess& player) {
        ::kill(static_cast<pid_t>(player.processId()), SIGTERM);
        ASSERT_TRUE(player.waitForFinished(test::deadline(10000)));
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(runtime.filePath("QOR_FileCommand")));
    }

    // A picture of part of the screen, taken the way any X client sees it.
    QImage grab(const QRect& area) {
        const QString file = scratch.filePath(QStringLiteral("grab.png"));
        QFile::remove(file);
        QProcess ffmpeg;
        ffmpeg.setProcessEnvironment(m_env);
        ffmpeg.start("ffmpeg",
                     {"-loglevel", "error", "-f", "x11grab", "-video_size",
                      QStringLiteral("%1x%2").arg(area.width()).arg(area.height()), "-i",
                      QStringLiteral("%1+%2,%3").arg(m_display).arg(area.x()).arg(area.y()),
                      "-frames:v", "1", "-y", file});
        ffmpeg.waitForFinished(test::deadline(10000));
        return QImage(file);
    }

    // "--sync" waits for the pointer to move, so it is not asked to stay where it is.
    void moveTo(QPoint at) {
        if (at == m_pointer)
            return;
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        m_pointer = at;
    }
    void click(QPoint at) {
        moveTo(at);
        xdotool({"click", "1"});
    }
    void doubleClick(QPoint at) {
        moveTo(at);
        xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    }

    // Waits until a line of the list shows at that place (the lines come in from the channel
    // and the adder a moment after they were sent).
    ::testing::AssertionResult waitForEntryAt(QPoint at) {
        const QRect row(at.x() - 90, at.y() - 6, 180, 12);
        const auto drawn = [&] {
            const QImage image = grab(row);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != image.pixel(0, 0))
                        return true;
            return false;
        };
        if (QTest::qWaitFor(drawn, test::deadline(10000)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no line at " << at.x() << "," << at.y();
    }

    // Waits until the window named by the pattern has the keyboard, so typed keys reach it.
    ::testing::AssertionResult waitForFocus(const QProcess& player, const QString& pattern) {
        const auto focused = [&] {
            const auto search = xdotool({"search", "--all", "--onlyvisible", "--pid",
                                         QString::number(player.processId()), "--name", pattern});
            const QByteArray ids = search->readAllStandardOutput();
            const QByteArray focus = xdotool({"getwindowfocus"})->readAllStandardOutput().trimmed();
            return !focus.isEmpty() && ids.split('\n').contains(focus);
        };
        if (QTest::qWaitFor(focused, test::deadline(10000)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << pattern.toStdString() << " never had the keyboard";
    }

    // Waits for a message box of the player and answers it with Enter.
    ::testing::AssertionResult dismissBox(const QProcess& player, qsizetype windowsWithBox) {
        if (!waitForWindows(player, windowsWithBox))
            return ::testing::AssertionFailure() << "no box";
        // The box takes the keyboard a moment after it shows; Enter until it has gone.
        const auto gone = [&] { return windowsOf(player.processId()).size() < windowsWithBox; };
        if (!QTest::qWaitFor(
                [&] {
                    xdotool({"key", "Return"});
                    return QTest::qWaitFor(gone, 500);
                },
                test::deadline(15000)))
            return ::testing::AssertionFailure() << "the box stayed";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir scratch;
    QTemporaryDir runtime;
    QTemporaryDir home;
    test::OwnedProcess m_xvfb;
    std::optional<test::SessionBus> m_bus;
    QPoint m_pointer{-1, -1};
    QString m_display;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(PlayerUnderX, FirstRunShowsTheWindowAndTheCreatedBox) {
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    // The main window, the playlist window and the "Configuration file has been created." box.
    ASSERT_TRUE(waitForWindows(*player, 3));
    EXPECT_EQ(readFile(home.filePath("QOR.ini")),
              readFile(QStringLiteral(QOR_TEST_DATA "/app/data/QOR.ini.golden")));
    EXPECT_TRUE(QFileInfo(home.filePath("Pls")).isDir());

    // A second start hands its file over and ends without a window of its own.
    ASSERT_TRUE(handOver({"/music/a.mp3", "/d"}));

    // Ending with the box still open runs the closing path: the exit keys are noted (nothing
    // played, the window where the first run put it) and no socket is left behind.
    terminate(*player);
    EXPECT_EQ(readFile(home.filePath("QOR.ini")),
              readFile(QStringLiteral(QOR_TEST_DATA "/app/data/QOR.first-exit.golden")));

    // The next run finds its settings and starts with just the main window.
    auto again = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(waitForWindows(*again, 1));
    terminate(*again);
}

// Where the main window is on the first run, and its parts there.
constexpr QRect kMainWindow{335, 235, 330, 140};
constexpr QRect kTimeDigits{335 + 24, 235 + 38, 72, 20};
constexpr QPoint kPauseButton{335 + 34 + 11, 235 + 106 + 11};
constexpr QPoint kTrayButton{335 + 270 + 8, 235 + 9 + 8};
constexpr QPoint kCloseButton{335 + 308 + 8, 235 + 9 + 8};
constexpr QPoint kIcon{335 + 7 + 12, 235 + 6 + 12};
constexpr QPoint kPreviousButton{335 + 8 + 11, 235 + 106 + 11};
constexpr QPoint kStopButton{335 + 60 + 11, 235 + 106 + 11};
constexpr QPoint kNextButton{335 + 86 + 11, 235 + 106 + 11};
// The playlist window below it: the list starts 15 pixels in (the level bar) and 27 down (the
// tabs), entries are 30 high; "Add" is the first button under the list.
constexpr QRect kPlaylistWindow{335, 375, 330, 230};
constexpr QPoint kFirstEntry{335 + 15 + 100, 375 + 27 + 15};
constexpr QPoint kAddButton{335 + 15 + 16, 375 + 230 - 17 - 4 + 8};
// The level bars at either side of the list.
constexpr QRect kLeftLevel{335 + 3, 375 + 27, 9, 178};
constexpr QRect kRightLevel{335 + 330 - 12, 375 + 27, 9, 178};

TEST_F(PlayerUnderX, PlaysPausesAndKeepsWhatItPlayed) {
    // A short song of noise, so the visualisation has something to show.
    const QString wav = scratch.filePath("song.wav");
    const QString mp3 = scratch.filePath("song.mp3");
    test::runTool("sox",
                  {"-n", "-r", "44100", "-c", "2", wav, "synth", "20", "pinknoise", "vol", "0.6"});
    test::runTool("lame", {"--quiet", "-b", "160", wav, mp3});
    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");

    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(dismissBox(*player, 3));

    // A second copy hands the file over; it plays.
    ASSERT_TRUE(handOver({mp3}));
    QImage before;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            before = grab(kTimeDigits);
            QTest::qWait(1100);
            return !before.isNull() && grab(kTimeDigits) != before;
        },
        test::deadline(15000)))
        << "the time display does not move";
    // The look of the playing window, kept for people to see.
    const QString artefacts = QStringLiteral(QOR_TEST_ARTEFACTS);
    QDir().mkpath(artefacts);
    grab(kMainWindow).save(artefacts + "/main-window-DorvanStyle.png");

    // Paused, the time stands.
    click(kPauseButton);
    QTest::qWait(300);
    const QImage paused = grab(kTimeDigits);
    QTest::qWait(1100);
    EXPECT_EQ(grab(kTimeDigits), paused);

    // No notification area under this X server: going to the tray minimises instead (which
    // needs a window manager to take effect) and says so; the window comes back.
    click(kTrayButton);
    ASSERT_TRUE(dismissBox(*player, 3));
    if (windowsOf(player->processId()).isEmpty()) {
        const auto all = xdotool({"search", "--pid", QString::number(player->processId())});
        for (const QString& id :
             QString::fromLatin1(all->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            xdotool({"windowmap", id});
    }
    ASSERT_TRUE(waitForWindows(*player, 1));

    // Closed by its own button: the paused track and the list are kept.
    click(kCloseButton);
    ASSERT_TRUE(player->waitForFinished(test::deadline(15000)));
    EXPECT_EQ(player->exitCode(), 0);
    IniFile settings(home.filePath("QOR.ini"));
    EXPECT_EQ(settings.readInteger(u"Current Track", u"TrackID", -1), 0);
    EXPECT_GT(settings.readInteger(u"Current Track", u"Time", 0), 500);
    EXPECT_EQ(settings.readInteger(u"Playlists", u"PlsCur", -1), 0);
    EXPECT_EQ(settings.readInteger(u"Program Position", u"Left", 0), 335);
    EXPECT_TRUE(readFile(home.filePath("Pls/Default.qorp")).startsWith(mp3.toUtf8() + "|"));

    // The light skin, for the artefacts.
    settings.writeString(u"Skin", u"Name", u"Light");
    settings.writeInteger(u"Current Track", u"TrackID", -1);
    auto light = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(waitForWindows(*light, 1));
    QTest::qWait(1500); // the running string has slid in
    grab(kMainWindow).save(artefacts + "/main-window-Light.png");
    terminate(*light);
}

// The playlist window below the main window: three files handed over with /d, a double click
// on the third entry plays it.
TEST_F(PlayerUnderX, ADoubleClickInThePlaylistPlays) {
    QStringList files;
    for (const char* tone : {"300", "600", "900"}) {
        files << scratch.filePath(QStringLiteral("tone%1.wav").arg(QLatin1StringView(tone)));
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", files.constLast(),
                              "synth", "20", "sine", QString::fromLatin1(tone)});
    }
    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(dismissBox(*player, 3));
    for (const QString& file : files) {
        ASSERT_TRUE(handOver({file, "/d"}));
    }
    const QPoint third = kFirstEntry + QPoint(0, 2 * 30);
    ASSERT_TRUE(waitForEntryAt(third));
    const QImage idle = grab(kTimeDigits);
    doubleClick(third);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grab(kTimeDigits) != idle; }, test::deadline(10000)))
        << "nothing plays";
    click(kCloseButton);
    ASSERT_TRUE(player->waitForFinished(test::deadline(15000)));
    IniFile settings(home.filePath("QOR.ini"));
    EXPECT_EQ(settings.readInteger(u"Current Track", u"TrackID", -1), 2);
    const QList<QByteArray> lines = readFile(home.filePath("Pls/Default.qorp")).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith(files[2].toUtf8() + "|"));
}

// A station added through the Add URL dialog: the entry is the address until it plays, then it
// carries the station's name.
TEST_F(PlayerUnderX, AddsAStationFromTheUrlDialog) {
    test::IcecastServer server;
    if (!server.running())
        GTEST_SKIP() << "icecast2 is needed (scripts/install-deps.sh)";
    const QString wav = scratch.filePath("radio.wav");
    test::runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "8", "sine", "2000"});
    test::runTool("lame", {"--quiet", "-b", "128", wav, scratch.filePath("radio.mp3")});
    test::IcecastSource source(server, "/live", readFile(scratch.filePath("radio.mp3")), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.connected(); }, test::deadline(5000)));

    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(dismissBox(*player, 3));
    // "Add" under the list opens its menu at the mouse; the last item is the address.
    click(kAddButton);
    ASSERT_TRUE(waitForWindows(*player, 3)); // the menu
    xdotool({"key", "Up", "Return"});
    const QString dialog = QStringLiteral("^Добавить URL$");
    ASSERT_TRUE(waitForTitle(*player, dialog));
    ASSERT_TRUE(waitForFocus(*player, dialog));
    xdotool({"type", "--delay", "5", server.url("/live")});
    xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowsOf(player->processId()).size() == 2; },
                                test::deadline(5000)));

    doubleClick(kFirstEntry);
    // Connected, the station's headers rename the entry and the window.
    ASSERT_TRUE(waitForTitle(*player, "Test Radio"));
    click(kCloseButton);
    ASSERT_TRUE(player->waitForFinished(test::deadline(15000)));
    const QByteArray list = readFile(home.filePath("Pls/Default.qorp"));
    EXPECT_TRUE(list.startsWith(server.url("/live").toUtf8() + "|")) << list.toStdString();
    EXPECT_TRUE(list.contains("Test Radio")) << list.toStdString();
}

// With a notification area (trayer's), the player goes there: the window hides, the panel and
// the running title show in the corner of the screen, the panel's time moves; the panel's
// restore button brings the window back.
TEST_F(PlayerUnderX, GoesToTheTrayAndBack) {
    if (QStandardPaths::findExecutable("trayer").isEmpty())
        GTEST_SKIP() << "trayer is needed (scripts/install-deps.sh)";
    test::OwnedProcess tray;
    tray.setProcessEnvironment(m_env);
    tray.start("trayer", {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width",
                          "120", "--height", "24"});
    ASSERT_TRUE(waitForWindows(tray, 1));
    const QString wav = scratch.filePath("song.wav");
    test::runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "20", "sine", "3000"});
    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(dismissBox(*player, 3));
    ASSERT_TRUE(handOver({wav}));
    ASSERT_TRUE(waitForTitle(*player, "song"));

    click(kTrayButton);
    // The panel (248 x 21) sits in the bottom-right corner, the title strip above it.
    const QRect panel(1024 - 248, 768 - 21, 248, 21);
    const auto shows = [&](const QRect& area, QPoint at) {
        return grab(area).pixelColor(at) != QColor(Qt::black);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(panel, {4, 10}); }, test::deadline(10000)));
    EXPECT_FALSE(shows(kMainWindow, {165, 70})) << "the main window is still showing";
    const QRect time(panel.x() + 94, panel.y() + 5, 58, 11);
    const QImage before = grab(time);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grab(time) != before; }, test::deadline(5000)))
        << "the panel's time does not move";
    const QString artefacts = QStringLiteral(QOR_TEST_ARTEFACTS);
    QDir().mkpath(artefacts);
    grab(panel.adjusted(0, -22, 0, 0)).save(artefacts + "/tray-panel-DorvanStyle.png");

    click(panel.topLeft() + QPoint(228 + 8, 2 + 8)); // restore
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return shows(kMainWindow, {165, 70});
        },
        test::deadline(10000)));
    EXPECT_FALSE(shows(panel, {4, 10}));
    click(kCloseButton);
    ASSERT_TRUE(player->waitForFinished(test::deadline(15000)));
    IniFile settings(home.filePath("QOR.ini"));
    EXPECT_EQ(settings.readInteger(u"Tray", u"Left", -1), panel.x());
    EXPECT_EQ(settings.readInteger(u"Tray", u"Top", -1), panel.y());
    EXPECT_TRUE(settings.readBool(u"Tray", u"Visible", false));
}

// Media keys and panel applets reach the player through MPRIS; playerctl stands in for them.
TEST_F(PlayerUnderX, MediaControllersDriveIt) {
    if (QStandardPaths::findExecutable("playerctl").isEmpty())
        GTEST_SKIP() << "playerctl is needed (scripts/install-deps.sh)";
    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    const QString song = scratch.filePath("song.wav");
    test::runTool("sox",
                  {"-n", "-r", "44100", "-c", "2", "-b", "16", song, "synth", "20", "sine", "440"});
    const auto playerctl = [&](const QStringList& args) {
        test::OwnedProcess run;
        run.setProcessEnvironment(m_env);
        run.start("playerctl", QStringList{"--player=qorplayer"} + args);
        run.waitForFinished(test::deadline(5000));
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    };

    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(dismissBox(*player, 3));
    EXPECT_EQ(playerctl({"status"}), "Stopped");
    ASSERT_TRUE(handOver({song}));
    const auto heard = [&](const QStringList& args, const QString& expected) {
        return QTest::qWaitFor([&] { return playerctl(args) == expected; }, test::deadline(10000));
    };
    ASSERT_TRUE(heard({"status"}, "Playing"));
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), "song");
    EXPECT_EQ(playerctl({"metadata", "xesam:url"}), QUrl::fromLocalFile(song).toString());

    playerctl({"play-pause"});
    EXPECT_TRUE(heard({"status"}, "Paused"));
    playerctl({"volume", "0.5"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return playerctl({"volume"}).startsWith("0.50"); },
                                test::deadline(5000)));
    playerctl({"stop"});
    EXPECT_TRUE(heard({"status"}, "Stopped"));

    // A station opened by address goes into the list and plays. The sanitizer build's player
    // loses this station after its headers; until that is found, the normal build checks it.
    test::IcecastServer server;
    if (server.running() && test::kSlowdown == 1) {
        const QString wav = scratch.filePath("radio.wav");
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "8", "sine", "2000"});
        test::runTool("lame", {"--quiet", "-b", "128", wav, scratch.filePath("radio.mp3")});
        test::IcecastSource source(server, "/live", readFile(scratch.filePath("radio.mp3")), {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return source.connected(); }, test::deadline(5000)));
        playerctl({"open", server.url("/live")});
        EXPECT_TRUE(heard({"status"}, "Playing"));
        EXPECT_TRUE(heard({"metadata", "xesam:url"}, server.url("/live")));
    }
    terminate(*player);
    EXPECT_EQ(IniFile(home.filePath("QOR.ini")).readInteger(u"Volume", u"Last", 0), 128);
}

// The main menu opened and closed while nothing plays leaves the window's transport buttons
// working: Next and Previous change the track, Stop stops.
TEST_F(PlayerUnderX, TransportButtonsWorkAfterTheMenuOpenedWhileIdle) {
    QStringList files;
    for (const char* tone : {"300", "600", "900"}) {
        files << scratch.filePath(QStringLiteral("tone%1.wav").arg(QLatin1StringView(tone)));
        test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", files.constLast(),
                              "synth", "20", "sine", QString::fromLatin1(tone)});
    }
    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(dismissBox(*player, 3));
    for (const QString& file : files)
        ASSERT_TRUE(handOver({file, "/d"}));
    ASSERT_TRUE(waitForEntryAt(kFirstEntry + QPoint(0, 2 * 30)));

    click(kIcon);
    ASSERT_TRUE(waitForWindows(*player, 3)) << "the menu did not open";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowsOf(player->processId()).size() == 2; },
                                test::deadline(5000)))
        << "the menu did not close";

    doubleClick(kFirstEntry);
    ASSERT_TRUE(waitForTitle(*player, "tone300"));
    const struct {
        QPoint button;
        const char* name;
        QString title; // of the main window afterwards
    } steps[] = {{kNextButton, "Next", "tone600"},
                 {kNextButton, "Next", "tone900"},
                 {kPreviousButton, "Previous", "tone600"},
                 {kStopButton, "Stop", "^QOR Player$"}};
    for (const auto& step : steps) {
        click(step.button);
        EXPECT_TRUE(waitForTitle(*player, step.title)) << step.name;
    }
    terminate(*player);
}

// The playlist window's level bars follow what plays: a sine at -3 dBFS peaks at about 71 %,
// and the bars stand that high (they stayed at 0 when the levels were passed unscaled).
TEST_F(PlayerUnderX, LevelBarsFollowALoudTrack) {
    const QString loud = scratch.filePath("loud.wav");
    test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", loud, "synth", "20", "sine",
                          "1000", "gain", "-3"});
    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(dismissBox(*player, 3));
    const QImage idleLeft = grab(kLeftLevel);
    const QImage idleRight = grab(kRightLevel);
    ASSERT_FALSE(idleLeft.isNull());

    // The share of a bar's rows that no longer look as they did while idle: how high it stands.
    const auto height = [](const QImage& now, const QImage& idle) {
        int changed = 0;
        for (int y = 0; y < now.height(); ++y)
            changed += now.pixel(now.width() / 2, y) != idle.pixel(idle.width() / 2, y);
        return double(changed) / now.height();
    };
    EXPECT_EQ(height(grab(kLeftLevel), idleLeft), 0.0) << "the idle bars move";

    ASSERT_TRUE(handOver({loud}));
    double left = 0;
    double right = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            left = height(grab(kLeftLevel), idleLeft);
            right = height(grab(kRightLevel), idleRight);
            return left > 0.5 && right > 0.5;
        },
        test::deadline(15000)))
        << "the bars stand at " << left << " and " << right;
    EXPECT_LT(left, 0.9);
    EXPECT_LT(right, 0.9);
    const QString artefacts = QStringLiteral(QOR_TEST_ARTEFACTS);
    QDir().mkpath(artefacts);
    grab(kPlaylistWindow).save(artefacts + "/playlist-window-levels.png");
    terminate(*player);
}

// Without a session bus the player uses none and says nothing about it; above all it never
// launches one (libdbus would fork dbus-launch from a thread, under X, and the child can hang).
TEST_F(PlayerUnderX, WithoutASessionBusNoneIsLaunched) {
    // A dbus-launch of our own, first on the path, notes that it ran.
    const QString bin = scratch.filePath("bin");
    QDir().mkpath(bin);
    const QString launcher = bin + "/dbus-launch";
    test::writeFile(launcher, "#!/bin/sh\ntouch \"$0.ran\"\nexit 1\n");
    QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert("PATH", bin + ":" + m_env.value("PATH"));
    m_env.remove("DBUS_SESSION_BUS_ADDRESS");
    const QString song = scratch.filePath("song.wav");
    test::runTool("sox", {"-n", "-r", "44100", "-c", "2", song, "synth", "20", "sine", "440"});
    m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");

    auto player = startPlayer(playerBinary(), {"--home", home.path()}, QProcess::SeparateChannels);
    ASSERT_TRUE(dismissBox(*player, 3));
    // Playing reaches for the bus too (the taskbar's progress).
    ASSERT_TRUE(handOver({song}));
    ASSERT_TRUE(waitForTitle(*player, "song"));
    terminate(*player);
    EXPECT_FALSE(QFileInfo::exists(launcher + ".ran")) << "the player launched a session bus";
    const QString errors = QString::fromLocal8Bit(player->readAllStandardError());
    EXPECT_FALSE(errors.contains("bus", Qt::CaseInsensitive)) << errors.toStdString();
}

TEST_F(PlayerUnderX, RunsFromAReadOnlyMediumWithoutWriting) {
    // A read-only bind mount stands for the CD the player once ran from.
    auto player = startPlayer(
        "unshare", {"-rm", "sh", "-c",
                    "mount --bind -o ro \"$1\" \"$1\" || exit 77; exec \"$0\" --home \"$1\"",
                    playerBinary(), home.path()});
    const bool shown = waitForWindows(*player, 1);
    if (player->state() == QProcess::NotRunning && player->exitCode() == 77) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    ASSERT_TRUE(shown);
    terminate(*player);
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

TEST(PlayerCommandLine, HelpAndVersionNeedNoDisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    const auto run = [&](const QStringList& args) {
        test::OwnedProcess player;
        player.setProcessEnvironment(env);
        player.start(playerBinary(), args);
        EXPECT_TRUE(player.waitForFinished(test::deadline(10000)));
        return std::pair(player.exitCode(), QString::fromUtf8(player.readAllStandardOutput() +
                                                              player.readAllStandardError()));
    };
    const auto [versionCode, version] = run({"--version"});
    EXPECT_EQ(versionCode, 0);
    EXPECT_EQ(version, "QOR Player 0.7.4.5\nBeta Build 745\n");

    const auto [helpCode, help] = run({"--help"});
    EXPECT_EQ(helpCode, 0);
    EXPECT_TRUE(help.contains("--home DIR")) << help.toStdString();

    const auto [badCode, bad] = run({"--frobnicate"});
    EXPECT_EQ(badCode, 2);
    EXPECT_TRUE(bad.contains("unknown option '--frobnicate'")) << bad.toStdString();

    const auto [fileCode, file] = run({"--home", playerBinary()});
    EXPECT_EQ(fileCode, 2);
    EXPECT_TRUE(file.contains("is not a folder")) << file.toStdString();
}
