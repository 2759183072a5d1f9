/*
 * Tests how ProgramFolder chooses the folders for settings and data. resolve takes a home folder
 * from the command-line option (possibly empty) and the executable's folder. An explicit home,
 * QOR_HOME, or a portable or QOR.ini marker beside the executable gives the Portable layout;
 * otherwise the Installed layout follows XDG_CONFIG_HOME and XDG_DATA_HOME. In both layouts a data
 * search path puts the user's folder before the shipped share/qor-player folder. The read-only
 * test reruns the test binary inside private user and mount namespaces, with its temporary folder
 * bind-mounted read-only, and checks that nothing is written there.
 */
#include "core/config.h"
#include "core/programfolder.h"
#include "core/readonlymedium.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qor;
using qor::test::EnvGuard;
using qor::test::readFile;
using qor::test::writeFile;

namespace {

// A temporary tree laid out like an install, with the executable in prefix/bin and the shipped
// data in prefix/share/qor-player. exe and shipped are initialised from root, so root must stay
// declared before them. The constructor creates only the bin folder.
struct Dirs {
    QTemporaryDir root;
    QString exe = root.filePath("prefix/bin");
    QString shipped = root.filePath("prefix/share/qor-player");
    Dirs() { QDir().mkpath(exe); }
};

} // namespace

TEST(ProgramFolder, PortableLayouts) {
    Dirs d;
    // EnvGuard restores QOR_HOME after the test; unsetting it stops an inherited value from making
    // every resolve portable.
    EnvGuard noHome("QOR_HOME", {});
    qunsetenv("QOR_HOME");
    const QString home = d.root.filePath("home");

    const ProgramFolder byOption = ProgramFolder::resolve(home, d.exe);
    EXPECT_EQ(byOption.layout(), ProgramFolder::Layout::Portable);
    EXPECT_EQ(byOption.configFile(), home + "/QOR.ini");
    EXPECT_EQ(byOption.playlistFolder(), home + "/Pls");
    // The user's Language folder comes first, so a user's file can override a shipped one of the
    // same name.
    EXPECT_EQ(byOption.searchPath("Language"),
              QStringList({home + "/Language", d.shipped + "/Language"}));

    {
        EnvGuard env("QOR_HOME", home.toUtf8());
        // With an empty option, the QOR_HOME variable supplies the settings folder.
        EXPECT_EQ(ProgramFolder::resolve({}, d.exe).settingsFolder(), home);
        // The option wins over the environment.
        EXPECT_EQ(ProgramFolder::resolve(d.root.filePath("other"), d.exe).settingsFolder(),
                  d.root.filePath("other"));
    }
    for (const char* marker : {"portable", "QOR.ini"}) {
        // A fresh tree for each marker, so the file written for the first case cannot affect the
        // second.
        Dirs beside;
        writeFile(beside.exe + "/" + marker, "");
        const ProgramFolder folder = ProgramFolder::resolve({}, beside.exe);
        EXPECT_EQ(folder.layout(), ProgramFolder::Layout::Portable) << marker;
        EXPECT_EQ(folder.settingsFolder(), beside.exe) << marker;
        EXPECT_TRUE(ProgramFolder::isPortableCopy(beside.exe)) << marker;
    }
    // A settings folder named by the option or the environment makes the settings portable,
    // not the program's own files (an installed program run with --home stays installed).
    EXPECT_FALSE(ProgramFolder::isPortableCopy(d.exe));
}

TEST(ProgramFolder, InstalledLayoutFollowsXdg) {
    Dirs d;
    EnvGuard noHome("QOR_HOME", {});
    qunsetenv("QOR_HOME");
    // Pointing both XDG variables into the temporary root keeps the test away from the real user's
    // folders.
    EnvGuard config("XDG_CONFIG_HOME", d.root.filePath("config").toUtf8());
    EnvGuard data("XDG_DATA_HOME", d.root.filePath("data").toUtf8());
    const ProgramFolder folder = ProgramFolder::resolve({}, d.exe);
    EXPECT_EQ(folder.layout(), ProgramFolder::Layout::Installed);
    EXPECT_EQ(folder.configFile(), d.root.filePath("config/qor-player/QOR.ini"));
    EXPECT_EQ(folder.searchPath("Skins"),
              QStringList({d.root.filePath("data/qor-player/Skins"), d.shipped + "/Skins"}));
    EXPECT_FALSE(folder.isReadOnly());

    // Pls goes under the config folder, while Language, Skins and Icons go under the data folder.
    folder.createFolders();
    for (const char* made : {"config/qor-player/Pls", "data/qor-player/Language",
                             "data/qor-player/Skins", "data/qor-player/Icons"}) {
        EXPECT_TRUE(QFileInfo(d.root.filePath(made)).isDir()) << made;
    }

    // The user's own files come before the shipped ones; names cannot leave the folder.
    writeFile(d.shipped + "/Language/English.lng", "shipped");
    writeFile(d.shipped + "/Language/Russian.lng", "shipped");
    writeFile(d.root.filePath("data/qor-player/Language/English.lng"), "own");
    EXPECT_EQ(readFile(folder.findDataFile("Language", "English.lng")), "own");
    EXPECT_EQ(readFile(folder.findDataFile("Language", "Russian.lng")), "shipped");
    EXPECT_TRUE(folder.findDataFile("Language", "German.lng").isEmpty());
    // A name containing .. is refused even though it would lead to an existing file.
    EXPECT_TRUE(folder.findDataFile("Language", "../Language/English.lng").isEmpty());
    EXPECT_TRUE(folder.findDataFile("Language", "").isEmpty());
}

namespace {

// The checks made inside a private mount namespace where dir is mounted read-only.
void checkReadOnlyFolder(const QString& dir) {
    // Both the option and the executable folder are dir, so the settings and the playlists fall
    // inside the read-only mount.
    ProgramFolder::setCurrent(ProgramFolder::resolve(dir, dir));
    const ProgramFolder& folder = ProgramFolder::current();
    EXPECT_TRUE(isReadOnlyMedium(dir));
    // A path below the mount that does not exist yet also counts as read-only.
    EXPECT_TRUE(isReadOnlyMedium(dir + "/Pls/not/yet/there"));
    EXPECT_TRUE(folder.isReadOnly());

    folder.createFolders();
    EXPECT_FALSE(QFileInfo::exists(folder.playlistFolder()));
    IniFile settings = config();
    EXPECT_FALSE(createConfigIfMissing(settings)); // no file, and no claim that one was made
    EXPECT_FALSE(settings.exists());
    EXPECT_FALSE(settings.writeInteger(u"Volume", u"Last", 1));
    EXPECT_EQ(settings.readInteger(u"Volume", u"Last", 500), 500);
}

} // namespace

TEST(ProgramFolder, ReadOnlyMedium) {
    // In the rerun QOR_TEST_RO_DIR names the mounted folder, and only the checks made inside the
    // mount run.
    if (const QString inside = qEnvironmentVariable("QOR_TEST_RO_DIR"); !inside.isEmpty()) {
        checkReadOnlyFolder(inside);
        return;
    }
    QTemporaryDir dir;
    EXPECT_FALSE(isReadOnlyMedium(dir.path()));
    EXPECT_FALSE(isReadOnlyMedium(dir.filePath("missing/below")));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QOR_TEST_RO_DIR", dir.path());
    run.setProcessEnvironment(env);
    // unshare -r maps the user to root in a new user namespace and -m gives a private mount
    // namespace, so the bind mount needs no real root and stays invisible outside. Exit code 77
    // marks a failed mount. $0 is the test binary passed after the script, and the filter reruns
    // only this test.
    run.start("unshare",
              {"-rm", "sh", "-c",
               "mount --bind -o ro \"$QOR_TEST_RO_DIR\" \"$QOR_TEST_RO_DIR\" || exit 77; "
               "exec \"$0\" --gtest_filter=ProgramFolder.ReadOnlyMedium",
               QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(run.waitForFinished(60000));
    if (run.exitCode() == 77 || run.error() == QProcess::FailedToStart) {
        GTEST_SKIP() << "no private mount namespace here: "
                     << run.readAllStandardError().toStdString();
    }
    const QByteArray output = run.readAllStandardOutput();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // The PASSED line is checked as well as the exit code, because gtest also exits 0 when a
    // filter matches no test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // The run inside the mount must have left the folder empty.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    if (::geteuid() != 0) { // root writes anywhere, so only a user sees a closed folder
        // Without the owner's write permission the folder counts as read-only. The permission is
        // restored afterwards so that QTemporaryDir can remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_TRUE(isReadOnlyMedium(dir.path()));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
