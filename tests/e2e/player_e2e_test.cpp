// The real player under a private X server.
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>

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
        m_xvfb.start(
            "sh",
            {"-c", "exec Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>\"$0\"",
             displayFile});
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(displayFile).contains('\n'); }, 20000));
        m_display = ":" + readFile(displayFile).trimmed();
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("DISPLAY", m_display);
        m_env.insert("XDG_RUNTIME_DIR", runtime.path());
        m_env.remove("QT_QPA_PLATFORM");
        m_env.remove("QOR_HOME");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return xdotool({"getdisplaygeometry"})->exitCode() == 0; }, 20000))
            << "X server " << m_display.toStdString() << ": "
            << m_xvfb.readAllStandardError().toStdString();
    }

    std::unique_ptr<QProcess> xdotool(const QStringList& args) {
        auto run = std::make_unique<QProcess>();
        run->setProcessEnvironment(m_env);
        run->start("xdotool", args);
        run->waitForFinished(5000);
        return run;
    }

    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "X server " << m_display.toStdString()
                      << (m_xvfb.state() == QProcess::Running ? " running" : " gone") << ": "
                      << m_xvfb.readAllStandardError().toStdString() << "\n";
        }
        m_xvfb.terminate();
        m_xvfb.waitForFinished(5000);
    }

    std::unique_ptr<QProcess> startPlayer(const QString& program, const QStringList& args) {
        auto player = std::make_unique<QProcess>();
        player->setProcessEnvironment(m_env);
        player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player->start(program, args);
        EXPECT_TRUE(player->waitForStarted(5000));
        return player;
    }

    // The visible windows of a process, by X window id.
    QStringList windowsOf(qint64 pid) {
        const auto search = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)});
        return QString::fromLatin1(search->readAllStandardOutput())
            .split(u'\n', Qt::SkipEmptyParts);
    }

    ::testing::AssertionResult waitForWindows(const QProcess& player, qsizetype count) {
        if (QTest::qWaitFor([&] { return windowsOf(player.processId()).size() >= count; }, 20000)) {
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
        ASSERT_TRUE(player.waitForFinished(10000));
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(runtime.filePath("QOR_FileCommand")));
    }

    QTemporaryDir scratch;
    QTemporaryDir runtime;
    QTemporaryDir home;
    QProcess m_xvfb;
    QString m_display;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(PlayerUnderX, FirstRunShowsTheWindowAndTheCreatedBox) {
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    // The main window and the "Configuration file has been created." box.
    ASSERT_TRUE(waitForWindows(*player, 2));
    EXPECT_EQ(readFile(home.filePath("QOR.ini")),
              readFile(QStringLiteral(QOR_TEST_DATA "/app/data/QOR.ini.golden")));
    EXPECT_TRUE(QFileInfo(home.filePath("Pls")).isDir());

    // A second start hands its file over and ends without a window of its own.
    QProcess second;
    second.setProcessEnvironment(m_env);
    second.start(playerBinary(), {"/music/a.mp3", "/d"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);

    // Ending with the box still open loses nothing and leaves no socket behind.
    terminate(*player);
    EXPECT_EQ(readFile(home.filePath("QOR.ini")),
              readFile(QStringLiteral(QOR_TEST_DATA "/app/data/QOR.ini.golden")));

    // The next run finds its settings and starts with just the main window.
    auto again = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(waitForWindows(*again, 1));
    terminate(*again);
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
        QProcess player;
        player.setProcessEnvironment(env);
        player.start(playerBinary(), args);
        EXPECT_TRUE(player.waitForFinished(10000));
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
