// The player as a package lays it out: this build installed under a fresh root (as DESTDIR
// does for the Debian package), its files checked by the desktop's own tools, and the
// installed copy run under a private X server on a user's folders of its own.
#include "core/inifile.h"
#include "playerunderx.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// The sizes of the program icon's pictures, besides the scalable one: the sizes desktops ask
// the hicolor theme for.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr char kMetainfo[] = "share/metainfo/io.github.qor_player.QorPlayer.metainfo.xml";
constexpr char kDesktopEntry[] = "share/applications/qor-player.desktop";
constexpr char kManualPage[] = "share/man/man1/qor-player.1.gz";

struct Finished {
    bool ran = false;
    int exitCode = -1;
    QString out;
    QString err;
};

Finished runToEnd(const QString& program, const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    OwnedProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Finished finished;
    finished.ran =
        process.waitForFinished(deadline(60000)) && process.exitStatus() == QProcess::NormalExit;
    finished.exitCode = process.exitCode();
    finished.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.err = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

// This build installed with the prefix a package uses, under root.
::testing::AssertionResult installInto(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DESTDIR", root);
    const Finished install =
        runToEnd(QStringLiteral(QOR_CMAKE_COMMAND),
                 {"--install", QStringLiteral(QOR_BUILD_DIR), "--prefix", "/usr"}, env);
    if (install.ran && install.exitCode == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cmake --install " << QOR_BUILD_DIR
           << " failed (is the whole build built?): " << install.out.toStdString()
           << install.err.toStdString();
}

// A checker of the desktop's, with the Debian package it comes in.
struct Checker {
    const char* program;
    const char* package;
};
constexpr Checker kDesktopFileValidate{"desktop-file-validate", "desktop-file-utils"};
constexpr Checker kAppstreamcli{"appstreamcli", "appstream"};
constexpr Checker kMan{"man", "man-db"};

::testing::AssertionResult available(const Checker& checker) {
    if (!QStandardPaths::findExecutable(QLatin1StringView(checker.program)).isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << checker.program << " is missing: install the package "
                                         << checker.package << " (scripts/install-deps.sh)";
}

// Every file and folder under a folder, with the size and time of each file: what a run of the
// installed player must leave as it found it.
QStringList snapshot(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QString entry = QDir(folder).relativeFilePath(info.filePath());
        if (info.isFile())
            entry += QStringLiteral(" %1 %2")
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch());
        entries << entry;
    }
    entries.sort();
    return entries;
}

// The files and folders under a folder by their paths only.
QStringList pathsUnder(const QString& folder) {
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

// A value of the main group of a desktop entry.
QString desktopEntryValue(const QString& file, const QString& key) {
    for (const QByteArray& line : readFile(file).split('\n')) {
        if (line.startsWith('[') && line.trimmed() != "[Desktop Entry]")
            break;
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    }
    return {};
}

class InstalledForm : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(installInto(root.path())); }
    QString installed(const QString& relative) const { return root.filePath("usr/" + relative); }

    QTemporaryDir root;
};

// What the package puts where the desktop, the menu, the software centre and man look.
TEST_F(InstalledForm, EveryFileIsWhereTheDesktopLooksForIt) {
    const QStringList expected{"bin/qor-player",
                               "share/qor-player/Language/English.lng",
                               "share/qor-player/Language/Russian.lng",
                               "share/qor-player/Skins/Light.asz",
                               "share/qor-player/Icons/qor_vista.zip",
                               "share/qor-player/Icons/qor_flat.zip",
                               kDesktopEntry,
                               kMetainfo,
                               kManualPage,
                               "share/icons/hicolor/scalable/apps/qor-player.svg"};
    // Nothing outside the prefix, where a folder left unset in the install rules puts it.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"usr"});
    for (const QString& file : expected)
        EXPECT_TRUE(QFileInfo(installed(file)).isFile()) << "missing: /usr/" << file.toStdString();
    EXPECT_TRUE(QFileInfo(installed("bin/qor-player")).isExecutable());

    // Each picture is the size its folder names, so a panel asking for 48 pixels gets 48.
    for (const int size : kIconSizes) {
        const QString file =
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/qor-player.png").arg(size));
        const QImage icon(file);
        EXPECT_EQ(icon.size(), QSize(size, size))
            << (icon.isNull() ? "missing or unreadable: " : "wrong size: ") << file.toStdString();
        EXPECT_TRUE(icon.hasAlphaChannel()) << file.toStdString();
    }

    // The software centre's entry names the menu's entry it launches.
    EXPECT_TRUE(readFile(installed(kMetainfo))
                    .contains("<launchable type=\"desktop-id\">qor-player.desktop</launchable>"))
        << "the AppStream file does not launch qor-player.desktop";
}

// Each file as the desktop's own tools read it: no error, no warning.
TEST_F(InstalledForm, FilesPassTheirCheckers) {
    // Every checker runs, so one missing package does not hide the findings of the others.
    const auto present = [](const Checker& checker) {
        const ::testing::AssertionResult found = available(checker);
        EXPECT_TRUE(found);
        return bool(found);
    };
    if (present(kDesktopFileValidate)) {
        const Finished entry = runToEnd(kDesktopFileValidate.program, {installed(kDesktopEntry)});
        EXPECT_TRUE(entry.ran && entry.exitCode == 0) << entry.out.toStdString();
        // Its hints are suggestions; warnings are not.
        EXPECT_FALSE(entry.out.contains("warning:") || entry.out.contains("error:"))
            << entry.out.toStdString();
    }

    if (present(kAppstreamcli)) {
        const Finished metainfo =
            runToEnd(kAppstreamcli.program, {"validate", "--no-net", installed(kMetainfo)});
        EXPECT_TRUE(metainfo.ran && metainfo.exitCode == 0)
            << metainfo.out.toStdString() << metainfo.err.toStdString();
    }

    if (present(kMan)) {
        // groff's warnings in English, at the width of a terminal nobody has resized.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("LANGUAGE");
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("MANWIDTH", "80");
        const Finished manual =
            runToEnd(kMan.program, {"--warnings", "-l", installed(kManualPage)}, env);
        EXPECT_TRUE(manual.ran && manual.exitCode == 0) << manual.err.toStdString();
        EXPECT_EQ(manual.err.toStdString(), "");
        EXPECT_TRUE(manual.out.contains("qor-player")) << "the manual page shows nothing";
    }
}

// The installed copy, started by its path, on a user's own folders.
class InstalledPlayer : public PlayerUnderX {
protected:
    void SetUp() override {
        PlayerUnderX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(installInto(root.path()));
        // The places a desktop session gives, in a home of the test's own. The cache stays
        // the one every other test uses: in a fresh one GStreamer would scan its plugins again.
        m_env.insert("HOME", home.path());
        m_env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        m_env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
        m_env.insert("XDG_CACHE_HOME",
                     QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
        m_env.insert("QOR_AUDIO_SINK", "fakesink sync=true");
    }
    // The check for players left behind after the tests knows the build's own binary only:
    // a copy of the installed one still running here has lost its test, and is killed.
    void TearDown() override {
        for (const QFileInfo& process : QDir("/proc").entryInfoList(QDir::Dirs)) {
            const QString exe = QFileInfo(process.filePath() + "/exe").symLinkTarget();
            if (!exe.startsWith(root.path() + u'/'))
                continue;
            ADD_FAILURE() << "left behind: " << exe.toStdString() << ", pid "
                          << process.fileName().toStdString();
            ::kill(process.fileName().toInt(), SIGKILL);
        }
        PlayerUnderX::TearDown();
    }
    QString installed(const QString& relative) const { return root.filePath("usr/" + relative); }
    QString player() const { return installed("bin/qor-player"); }

    QTemporaryDir root;
};

// A user who chose English and the light skin: the installed copy finds both in its shared
// data folder, keeps its settings and playlists in the user's configuration folder, and
// writes nothing beside itself. Its window is the one the menu's entry stands for.
TEST_F(InstalledPlayer, RunsOnTheUsersFoldersWithItsSharedData) {
    const QString settings = home.filePath(".config/qor-player/QOR.ini");
    writeFile(settings, "[Language]\nCurrent=English.lng\n[Skin]\nName=Light\n"
                        "[Playlist]\nVisible=1\n[Fading effect]\nGeneral=0\n");
    const QString track = scratch.filePath("Evening tone.wav");
    runTool("sox", {"-n", "-r", "44100", "-c", "2", track, "synth", "5", "sine", "440"});
    const QStringList before = snapshot(root.path());

    auto running = startPlayer(player(), {});
    ASSERT_TRUE(waitForWindows(*running, 2));
    EXPECT_TRUE(waitForTitle(*running, "^Playlist$")) << "English.lng was not found";
    // The built-in skin is dark all over; the light one, found in the shared Skins folder, is
    // light.
    double light = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            light = meanBrightness(grab(kMainWindow));
            return light > 150;
        },
        deadline(10000)))
        << "Light.asz was not found: the main window's brightness is " << light;

    // Docks group the window under the menu's entry by its class.
    const QString main = windowTitled(*running, "^QOR Player$");
    ASSERT_FALSE(main.isEmpty());
    const QString wmClass = property(main, "WM_CLASS").section(u'=', 1).section(u',', 1).trimmed();
    const QString entryClass = desktopEntryValue(installed(kDesktopEntry), "StartupWMClass");
    EXPECT_EQ(wmClass.toStdString(), '"' + entryClass.toStdString() + '"');

    // A second copy of the installed player, as the file manager starts it.
    ASSERT_TRUE(handOver({track, "/d"}, player()));
    ASSERT_TRUE(waitForEntryAt(kFirstEntry));
    terminate(*running);

    // Its settings and its list where the user's configuration lives.
    IniFile written(settings);
    EXPECT_EQ(written.readString(u"Language", u"Current", {}), "English.lng");
    EXPECT_EQ(written.readInteger(u"Program Position", u"Left", 0), kMainWindow.left());
    EXPECT_TRUE(readFile(home.filePath(".config/qor-player/Pls/Default.qorp"))
                    .startsWith(track.toUtf8() + "|"));
    // Nothing written beside the executable, nor anywhere else in the installed tree.
    EXPECT_EQ(snapshot(root.path()), before);
    // In the home, the player's two folders: the settings, and the user's own language files,
    // skins and icon libraries (made empty, for the user to fill).
    QStringList own = pathsUnder(home.path());
    own.removeIf([](const QString& path) {
        return path.startsWith(".config/qor-player") ||
               path.startsWith(".local/share/qor-player") || path == ".config" ||
               path == ".local" || path == ".local/share";
    });
    EXPECT_EQ(own, QStringList()) << "the player wrote outside its folders";
    EXPECT_TRUE(QFileInfo(home.filePath(".local/share/qor-player/Skins")).isDir());
}

} // namespace
