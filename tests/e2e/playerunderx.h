#pragma once

// The real player under a private X server of its own, with a session bus of its own and,
// when a test asks, a window manager: what the end-to-end tests drive and look at.
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>

namespace qor::test {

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
// The skin's title bar over the top of the player's own windows (all but the main window).
constexpr int kTitleBar = 20;
// The playlist window below it: the list starts 15 pixels in (the level bar) and 27 below the
// title bar (the tabs), entries are 30 high; "Add" is the first button under the list.
constexpr QRect kPlaylistWindow{335, 375, 330, kTitleBar + 230};
constexpr QPoint kFirstEntry{335 + 15 + 100, 375 + kTitleBar + 27 + 15};
constexpr QPoint kAddButton{335 + 15 + 16, 375 + kTitleBar + 230 - 17 - 4 + 8};
// The level bars at either side of the list.
constexpr QRect kLeftLevel{335 + 3, 375 + kTitleBar + 27, 9, 178};
constexpr QRect kRightLevel{335 + 330 - 12, 375 + kTitleBar + 27, 9, 178};

// How many different colours a picture holds: a bare background has one or two.
inline qsizetype colourCount(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

// The mean brightness of a picture, 0..255: tells a light skin from a dark one.
inline double meanBrightness(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return image.isNull() ? 0 : sum / (image.width() * image.height());
}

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
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::readFile(displayFile).contains('\n'); },
                                    test::deadline(20000)));
        m_display = ":" + test::readFile(displayFile).trimmed();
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
        if (m_wm.state() != QProcess::NotRunning) {
            m_wm.terminate();
            m_wm.waitForFinished(test::deadline(5000));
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
    // arguments to the running one and ends. The program is another build's copy (an
    // installed one) when the running player is that copy.
    ::testing::AssertionResult handOver(const QStringList& args,
                                        const QString& program = test::playerBinary()) {
        test::OwnedProcess second;
        second.setProcessEnvironment(m_env);
        second.start(program, args);
        if (!second.waitForFinished(test::deadline(10000)))
            return ::testing::AssertionFailure() << "the second copy did not end";
        if (second.exitCode() != 0)
            return ::testing::AssertionFailure()
                   << "the second copy ended " << second.exitCode() << ": "
                   << second.readAllStandardError().toStdString();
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

    // Three 20 s tones, tone300.wav, tone600.wav and tone900.wav.
    QStringList threeTones() {
        QStringList files;
        for (const char* tone : {"300", "600", "900"}) {
            files << scratch.filePath(QStringLiteral("tone%1.wav").arg(QLatin1StringView(tone)));
            test::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", files.constLast(),
                                  "synth", "20", "sine", QString::fromLatin1(tone)});
        }
        return files;
    }

    // Whether the picture of the area changes within a second (the time digits while a track
    // plays); asked again until the deadline.
    bool changesWithinASecond(const QRect& area) {
        return QTest::qWaitFor(
            [&] {
                const QImage before = grab(area);
                QTest::qWait(1100);
                return !before.isNull() && grab(area) != before;
            },
            test::deadline(15000));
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

    // A window manager, as on a desktop: it frames, minimises and restores the windows, and
    // tells the work area. Openbox, started bare (no session, no autostart).
    ::testing::AssertionResult startWindowManager() {
        if (QStandardPaths::findExecutable("openbox").isEmpty() ||
            QStandardPaths::findExecutable("xprop").isEmpty())
            return ::testing::AssertionFailure() << "openbox and xprop are needed";
        m_wm.setProcessEnvironment(m_env);
        m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_wm.start("openbox", {"--sm-disable"});
        // The work area is told once the window manager has taken on the windows that
        // were there; it manages every window mapped from then on.
        const auto managing = [&] {
            return rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id") &&
                   rootProperty("_NET_WORKAREA").contains("=");
        };
        if (!QTest::qWaitFor(managing, test::deadline(10000)))
            return ::testing::AssertionFailure() << "openbox did not start";
        return ::testing::AssertionSuccess();
    }

    QString run(const QString& program, const QStringList& args) {
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        tool.start(program, args);
        tool.waitForFinished(test::deadline(5000));
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }
    QString rootProperty(const QString& name) { return run("xprop", {"-root", name}); }
    QString property(const QString& window, const QString& name) {
        return run("xprop", {"-id", window, name});
    }

    // What the X server and the window manager say of a window: mapped, and its ICCCM state
    // ("Normal", "Iconic", or empty while the window manager does not manage it).
    bool mapped(const QString& window) {
        return run("xwininfo", {"-id", window}).contains("Map State: IsViewable");
    }
    QString wmState(const QString& window) {
        const QString text = property(window, "WM_STATE");
        const qsizetype at = text.indexOf("window state: ");
        return at < 0 ? QString() : text.mid(at + 14).section(u'\n', 0, 0).trimmed();
    }
    // On the screen and not minimised.
    bool shownNormally(const QString& window) {
        return mapped(window) && wmState(window) == "Normal";
    }
    QRect geometryOf(const QString& window) {
        const QString info = run("xwininfo", {"-id", window});
        const auto number = [&](const char* label) {
            const qsizetype at = info.indexOf(QLatin1StringView(label));
            return at < 0 ? 0
                          : info.mid(at + qsizetype(qstrlen(label))).section(u'\n', 0, 0).toInt();
        };
        return QRect(number("Absolute upper-left X:"), number("Absolute upper-left Y:"),
                     number("Width:"), number("Height:"));
    }
    // The window with its window manager's frame around it.
    QRect frameOf(const QString& window) {
        const QRect client = geometryOf(window);
        const QString extents = property(window, "_NET_FRAME_EXTENTS").section(u'=', 1);
        const QStringList parts = extents.split(u',', Qt::SkipEmptyParts);
        if (parts.size() != 4)
            return client;
        return client.adjusted(-parts[0].trimmed().toInt(), -parts[2].trimmed().toInt(),
                               parts[1].trimmed().toInt(), parts[3].trimmed().toInt());
    }
    // The player's window whose title matches, shown or not; empty when there is none.
    QString windowTitled(const QProcess& player, const QString& pattern) {
        const auto search = xdotool(
            {"search", "--all", "--pid", QString::number(player.processId()), "--name", pattern});
        return QString::fromLatin1(search->readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    }
    // A window of the player's that the window manager took on after the ones known: a
    // dialog or a tool window, not a menu.
    QString waitForNewWindow(const QProcess& player, const QStringList& known) {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString& id : windowsOf(player.processId())) {
                    if (!known.contains(id) && !wmState(id).isEmpty()) {
                        found = id;
                        return true;
                    }
                }
                return false;
            },
            test::deadline(10000));
        return found;
    }
    void saveArtefact(const QRect& area, const QString& name) {
        const QString artefacts = QStringLiteral(QOR_TEST_ARTEFACTS);
        QDir().mkpath(artefacts);
        grab(area.intersected(QRect(0, 0, 1024, 768))).save(artefacts + u'/' + name);
    }

    QTemporaryDir scratch;
    QTemporaryDir runtime;
    QTemporaryDir home;
    test::OwnedProcess m_xvfb;
    test::OwnedProcess m_wm;
    std::optional<test::SessionBus> m_bus;
    QPoint m_pointer{-1, -1};
    QString m_display;
    QProcessEnvironment m_env;
};

} // namespace qor::test
