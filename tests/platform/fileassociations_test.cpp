// The association pass against a private desktop: its own XDG folders, read back by the
// desktop's own tools (xdg-mime, gio, desktop-file-validate).
#include "core/commandline.h"
#include "core/config.h"
#include "platform/desktopentry.h"
#include "platform/fileassociations.h"
#include "platform/iconlibrary.h"
#include "platform/mimeapps.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace qor;
namespace keys = setting::FilesAssociation;

namespace {

QByteArray path(const QString& p) {
    // Local 8-bit form of a path, as environment variables and shell scripts take it.
    return QFile::encodeName(p);
}

void makeExecutable(const QString& file, const QByteArray& script) {
    test::writeFile(file, script);
    // Adds execute permission for the owner to whatever permissions the file already has.
    QFile(file).setPermissions(QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
}

// A tool's output, run with the environment given and nothing else.
QByteArray run(const QString& program, const QStringList& args,
               const QProcessEnvironment& environment, int* exitCode = nullptr) {
    test::OwnedProcess process;
    process.setProcessEnvironment(environment);
    // Errors and warnings land in the returned output next to normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(test::deadline(30'000));
    if (exitCode)
        *exitCode =
            finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Whatever the tool printed is returned even when it failed, for use in failure messages.
    return process.readAll();
}

void expectValidEntry(const QString& entry) {
    int exitCode = -1;
    const QByteArray output = run(QStringLiteral("desktop-file-validate"), {entry},
                                  QProcessEnvironment::systemEnvironment(), &exitCode);
    // Both a zero exit and silence are required, so warnings fail the test as well.
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
}

// Declared ahead because launched() uses it before its definition.
bool waitForFile(const QString& file);

// Runs an entry as the desktop does, on one file, with gio; the program there writes its
// command line to out.
QStringList launched(const QString& entry, const QString& file, const QString& out) {
    // Removing the previous output keeps waitForFile() from finding an earlier round's record.
    QFile::remove(out);
    int exitCode = -1;
    const QByteArray output = run(QStringLiteral("gio"), {QStringLiteral("launch"), entry, file},
                                  QProcessEnvironment::systemEnvironment(), &exitCode);
    // gio may return before the launched program has written its record, so the file is waited
    // for.
    if (exitCode != 0 || !waitForFile(out)) {
        ADD_FAILURE() << "gio launch: " << output.toStdString();
        return {};
    }
    // SkipEmptyParts drops the empty piece after the last zero byte; it would drop an empty
    // argument too.
    return QString::fromUtf8(test::readFile(out)).split(QChar(0), Qt::SkipEmptyParts);
}

// A program that writes its command line to out, each argument ended by a zero byte (a path
// may hold line breaks). It writes beside out and renames, so out appears whole.
void makeRecorder(const QString& program, const QString& out) {
    // out goes inside single quotes, so the shell takes it literally; the out paths used here hold
    // no single quote.
    const QByteArray target = "'" + path(out) + "'";
    const QByteArray partial = "'" + path(out) + ".part'";
    // printf repeats its format for each argument, so "$0", the path the program was started by,
    // is recorded first and each argument follows, each ended by a zero byte.
    makeExecutable(program, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > " + partial + " && mv -f " +
                                partial + " " + target + "\n");
}

bool waitForFile(const QString& file) {
    // Polls every 20 ms until the file exists or the deadline passes.
    const QDeadlineTimer deadline(test::deadline(20'000));
    while (!QFileInfo::exists(file)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The action's command line, made the entry's own, for gio to run.
QString actionEntry(const QByteArray& entry, const QString& file) {
    const qsizetype action = entry.indexOf("[Desktop Action add]");
    // The search starts at the action header, so the main entry's Exec line is skipped.
    const qsizetype exec = entry.indexOf("\nExec=", action);
    // Either part missing gives an empty name, which the callers assert against.
    if (action < 0 || exec < 0)
        return {};
    // Takes the line from "Exec=" through its newline: with "\nExec=" at 100 and the next newline
    // at 130, it takes bytes 101 to 130.
    const QByteArray actionExec = entry.mid(exec + 1, entry.indexOf('\n', exec + 1) - exec);
    // A minimal Application entry around the action's Exec, since gio launches whole entries.
    test::writeFile(file, "[Desktop Entry]\nType=Application\nName=Add\n" + actionExec);
    return file;
}

class Associations : public ::testing::Test {
protected:
    QString folder(const QString& name) const { return dir.filePath(name); }

    void choose(const QList<SettingKey>& associated,
                const QString& iconLib = QStringLiteral("qor_vista.zip")) {
        IniFile settings = config();
        for (const AssociatedType& type : associatedTypes())
            settings.writeBool(
                type.key, std::any_of(associated.begin(), associated.end(),
                                      [&](SettingKey key) { return key.name == type.key.name; }));
        settings.writeString(keys::IconLib, iconLib);
    }

    QString mimeAppsFile() const { return folder(QStringLiteral("config/mimeapps.list")); }
    QString icon(const QString& place) const {
        // The per-user hicolor theme under the private data folder, where the pass writes type
        // icons.
        return folder(QStringLiteral("data/icons/hicolor/") + place);
    }
    QString ownEntry(const QString& desktopId) const {
        return folder(QStringLiteral("data/applications/") + desktopId);
    }

    // What the desktop's own tool says opens the type, on a desktop it knows nothing about.
    QString queryDefault(const QString& mimeType, const QString& morePath = {}) const {
        // Built empty, so the tool sees only the variables set below.
        QProcessEnvironment environment;
        // An empty home inside dir, so no per-user file of the machine's own is read.
        environment.insert(QStringLiteral("HOME"), folder(QStringLiteral("home")));
        // morePath goes first; InstalledPlayerNamesTheShippedEntry uses it to put the installed
        // program's folder on the tool's PATH.
        environment.insert(QStringLiteral("PATH"),
                           (morePath.isEmpty() ? QString() : morePath + u':') +
                               QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            environment.insert(QLatin1String(name), qEnvironmentVariable(name));
        // An empty system config folder, so no system-wide choice answers the query.
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder(QStringLiteral("etc")));
        return QString::fromUtf8(run(QStringLiteral("xdg-mime"),
                                     {QStringLiteral("query"), QStringLiteral("default"), mimeType},
                                     environment)
                                     .trimmed());
    }

    // Declared before the guards, because members are built in order and the guards' values call
    // folder().
    QTemporaryDir dir;
    test::EnvGuard configHome{"XDG_CONFIG_HOME", path(folder(QStringLiteral("config")))};
    test::EnvGuard dataHome{"XDG_DATA_HOME", path(folder(QStringLiteral("data")))};
    // System data is an empty folder in dir, so entries installed on the machine don't count.
    test::EnvGuard dataDirs{"XDG_DATA_DIRS", path(folder(QStringLiteral("system")))};
    const QString player = test::playerBinary();
};

TEST_F(Associations, AssociateReleaseAndAssociateAgain) {
    test::TempHome home;
    const QString id = associationDesktopId({player});
    // The id of a portable copy starts with this prefix.
    ASSERT_TRUE(id.startsWith(u"qor-player-portable-")) << id.toStdString();
    const IconLibrary vista = IconLibrary::load(findIconLibrary(QStringLiteral("qor_vista.zip")));
    // Icons 1 and 2 are the ones the pass is expected to write for MP3 and Ogg.
    ASSERT_TRUE(vista.icon(1) && vista.icon(2)) << "the shipped icon libraries are built";

    choose({keys::mp3, keys::ogg});
    ASSERT_TRUE(runAssociationPass({player}));
    EXPECT_EQ(queryDefault(QStringLiteral("audio/mpeg")), id);
    EXPECT_EQ(queryDefault(QStringLiteral("audio/x-vorbis+ogg")), id);
    // Types not chosen get no default, and the tool prints nothing.
    EXPECT_EQ(queryDefault(QStringLiteral("audio/x-wav")), QString());
    expectValidEntry(ownEntry(id));
    EXPECT_EQ(test::readFile(icon(QStringLiteral("scalable/mimetypes/audio-mpeg.svg"))),
              vista.icon(1)->bytes);
    EXPECT_EQ(test::readFile(icon(QStringLiteral("scalable/mimetypes/audio-x-vorbis+ogg.svg"))),
              vista.icon(2)->bytes);
    EXPECT_FALSE(QFileInfo::exists(icon(QStringLiteral("scalable/mimetypes/audio-x-wav.svg"))));

    // Choosing nothing releases every association.
    choose({});
    ASSERT_TRUE(runAssociationPass({player}));
    EXPECT_EQ(queryDefault(QStringLiteral("audio/mpeg")), QString());
    EXPECT_FALSE(test::readFile(mimeAppsFile()).contains(id.toUtf8()));
    // Release deletes the entry the pass wrote.
    EXPECT_FALSE(QFileInfo::exists(ownEntry(id)));
    EXPECT_FALSE(QFileInfo::exists(icon(QStringLiteral("scalable/mimetypes/audio-mpeg.svg"))));

    // After release, a new pass must associate again as before.
    choose({keys::mp3});
    ASSERT_TRUE(runAssociationPass({player}));
    EXPECT_EQ(queryDefault(QStringLiteral("audio/mpeg")), id);
    EXPECT_EQ(queryDefault(QStringLiteral("audio/ogg")), QString());
    EXPECT_TRUE(QFileInfo::exists(icon(QStringLiteral("scalable/mimetypes/audio-mpeg.svg"))));
}

TEST_F(Associations, AnotherProgramsChoicesAndFilesStay) {
    test::TempHome home;
    test::writeFile(ownEntry(QStringLiteral("vlc.desktop")),
                    "[Desktop Entry]\nType=Application\nName=VLC\nExec=sh %f\n");
    // A note, another program's defaults for two types, an added association and a removed one;
    // all of it must survive.
    const QByteArray theirs = "# the user's own note\n[Default Applications]\n"
                              "audio/mpeg=vlc.desktop;\ntext/plain=gedit.desktop;\n\n"
                              "[Added Associations]\naudio/mpeg=vlc.desktop;\n"
                              "[Removed Associations]\nvideo/mp4=totem.desktop;\n";
    test::writeFile(mimeAppsFile(), theirs);
    // Another program's icon for WMA is theirs, whatever the library holds.
    const QString wmaIcon = icon(QStringLiteral("scalable/mimetypes/audio-x-ms-wma.svg"));
    // An icon written by another program for a type this test will choose.
    test::writeFile(wmaIcon, "<svg theirs/>");

    choose({keys::mp3, keys::wma});
    ASSERT_TRUE(runAssociationPass({player}));
    const QString id = associationDesktopId({player});
    EXPECT_EQ(queryDefault(QStringLiteral("audio/mpeg")), id);
    // Our entry goes first in the default list for MP3, and the other program's entry stays after
    // it.
    EXPECT_EQ(mimeapps::entries(test::readFile(mimeAppsFile()), mimeapps::kDefaultApplications,
                                "audio/mpeg"),
              (QList<QByteArray>{id.toUtf8(), "vlc.desktop"}));
    // The other program's icon is not overwritten, though WMA is chosen.
    EXPECT_EQ(test::readFile(wmaIcon), "<svg theirs/>");

    choose({keys::wma});
    ASSERT_TRUE(runAssociationPass({player}));
    // With MP3 dropped, the other program's entry becomes the default again.
    EXPECT_EQ(queryDefault(QStringLiteral("audio/mpeg")), QStringLiteral("vlc.desktop"));
    choose({});
    ASSERT_TRUE(runAssociationPass({player}));
    // Only the sections we added for WMA are left of us.
    EXPECT_TRUE(test::readFile(mimeAppsFile()).startsWith(theirs));
    EXPECT_FALSE(test::readFile(mimeAppsFile()).contains(id.toUtf8()));
    EXPECT_EQ(test::readFile(wmaIcon), "<svg theirs/>");
}

TEST_F(Associations, DamagedMimeAppsStaysReadableAndWhole) {
    test::TempHome home;
    // Bytes that are not valid UTF-8.
    static constexpr char kJunk[] = "\x01\xff\xfe junk\n\xc3\x28 not UTF-8 [x]\n";
    QByteArray damaged(kJunk, sizeof kJunk - 1);
    // A 512 KiB line and a section header without its closing bracket.
    damaged += QByteArray(512 * 1024, 'x') + "\n[Default Applications\n;;=\n";
    test::writeFile(mimeAppsFile(), damaged);
    choose({keys::mp3});
    ASSERT_TRUE(runAssociationPass({player}));
    // The damaged bytes stay as they were, and the association still reaches the tool.
    EXPECT_TRUE(test::readFile(mimeAppsFile()).startsWith(damaged));
    EXPECT_EQ(queryDefault(QStringLiteral("audio/mpeg")), associationDesktopId({player}));
    choose({});
    ASSERT_TRUE(runAssociationPass({player}));
    const QByteArray after = test::readFile(mimeAppsFile());
    EXPECT_TRUE(after.startsWith(damaged));
    // After release nothing naming the player is left in the file.
    EXPECT_FALSE(after.contains("qor-player"));
}

TEST_F(Associations, InstalledPlayerNamesTheShippedEntry) {
    test::TempHome home;
    const QString prefix = folder(QStringLiteral("usr"));
    const QString installed = prefix + QStringLiteral("/bin/qor-player");
    makeExecutable(installed, "#!/bin/sh\n");
    // A path fixed by the build.
    const QString shipped = QStringLiteral(QOR_SHIPPED_DESKTOP_ENTRY);
    expectValidEntry(shipped);
    test::writeFile(prefix + QStringLiteral("/share/applications/qor-player.desktop"),
                    test::readFile(shipped));
    // Not where the desktop looks: the copy needs an entry of its own.
    EXPECT_NE(associationDesktopId({installed}), QStringLiteral("qor-player.desktop"));

    // Replaces the fixture's system data folder with the prefix's share folder for the rest of
    // this test.
    const test::EnvGuard desktopData("XDG_DATA_DIRS", path(prefix + QStringLiteral("/share")));
    EXPECT_EQ(associationDesktopId({installed}), QStringLiteral("qor-player.desktop"));
    // The shipped entry names no home: a home needs an entry of its own.
    EXPECT_NE(associationDesktopId({installed, folder(QStringLiteral("home"))}),
              QStringLiteral("qor-player.desktop"));
    choose({keys::wav});
    ASSERT_TRUE(runAssociationPass({installed}));
    // The installed bin folder is put on PATH for the tool, and the shipped entry becomes the
    // default.
    EXPECT_EQ(queryDefault(QStringLiteral("audio/x-wav"), prefix + QStringLiteral("/bin")),
              QStringLiteral("qor-player.desktop"));
    // The installed player uses the shipped entry, so no entry of its own is written.
    EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("data/applications"))));
}

TEST_F(Associations, EmptyIconsFolderStillAssociates) {
    test::TempHome home(test::TempHome::ShippedData::None);
    // With no shipped data there is no icon library to choose.
    EXPECT_TRUE(iconLibraryNames().isEmpty());
    choose({keys::midi});
    ASSERT_TRUE(runAssociationPass({player}));
    EXPECT_EQ(queryDefault(QStringLiteral("audio/midi")), associationDesktopId({player}));
    // No icon folder is created when there are no icons.
    EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("data/icons"))));
}

TEST_F(Associations, IconsFollowTheLibraryAndWindowsNames) {
    test::TempHome home;
    const IconLibrary flat = IconLibrary::load(findIconLibrary(QStringLiteral("qor_flat.zip")));
    // Icon 3 is expected for WAV and icon 0 for MIDI.
    ASSERT_TRUE(flat.icon(0) && flat.icon(3));
    // Settings brought from the Windows player name a .dll.
    choose({keys::wav, keys::midi}, QStringLiteral("QOR_Flat.dll"));
    ASSERT_TRUE(runAssociationPass({player}));
    // WAV gets the same icon under both of its MIME type names.
    for (const char* name : {"audio-x-wav", "audio-wav"})
        EXPECT_EQ(test::readFile(icon(QStringLiteral("scalable/mimetypes/%1.svg").arg(name))),
                  flat.icon(3)->bytes);
    EXPECT_EQ(test::readFile(icon(QStringLiteral("scalable/mimetypes/audio-x-midi.svg"))),
              flat.icon(0)->bytes);

    // The user's own library of pictures in place of drawings.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x20\0\0\0\x20", 24);
    // A folder of pictures under the home's Icons folder works as a library, named by the folder.
    test::writeFile(home.file(QStringLiteral("Icons/mine/3.png")), png);
    choose({keys::wav}, QStringLiteral("mine"));
    ASSERT_TRUE(runAssociationPass({player}));
    // A picture goes under the 32x32 size folder, not under scalable.
    EXPECT_EQ(test::readFile(icon(QStringLiteral("32x32/mimetypes/audio-x-wav.png"))), png);
    EXPECT_FALSE(QFileInfo::exists(icon(QStringLiteral("scalable/mimetypes/audio-x-wav.svg"))));
    // Icons from the earlier pass are removed, including MIDI's, which is no longer chosen.
    EXPECT_FALSE(QFileInfo::exists(icon(QStringLiteral("scalable/mimetypes/audio-x-midi.svg"))));
}

TEST_F(Associations, QuickPassesEndInTheLastSettings) {
    test::TempHome home;
    const QString id = associationDesktopId(runningProgram());
    for (int round = 0; round < 6; ++round) {
        // Even rounds choose MP3 and Ogg, odd rounds WMA, with no waiting between passes.
        choose(round % 2 ? QList<SettingKey>{keys::wma} : QList<SettingKey>{keys::mp3, keys::ogg});
        startAssociationPass();
    }
    choose({keys::wav});
    startAssociationPass();
    // After every pass has ended, only the last choice, WAV, may be associated.
    waitForAssociationPasses();
    const QByteArray file = test::readFile(mimeAppsFile());
    for (const char* mimeType : {"audio/mpeg", "audio/ogg", "audio/x-ms-wma"})
        EXPECT_FALSE(
            mimeapps::entries(file, mimeapps::kDefaultApplications, mimeType).contains(id.toUtf8()))
            << mimeType;
    EXPECT_EQ(mimeapps::entries(file, mimeapps::kDefaultApplications, "audio/x-wav"),
              QList<QByteArray>{id.toUtf8()});
}

// The Exec lines run the program at its path, whatever the path holds.
TEST(DesktopEntry, ExecRunsTheProgramAtAnyPath) {
    QTemporaryDir dir;
    // The song's own name holds "$HOME" and "%f", which must reach the program unchanged.
    const QString song = dir.filePath(QStringLiteral("a song $HOME %f.mp3"));
    test::writeFile(song, "ID3");
    // Each folder name holds characters that shells or desktop Exec lines treat specially.
    const char* folders[] = {"plain",      "with blanks", "quote \" and '",        "dollar $HOME",
                             "back`tick`", "back\\slash", "tab\tand ~#;|&<>()*?=", "new\nline"};
    int round = 0;
    for (const char* name : folders) {
        SCOPED_TRACE(name);
        // Each folder gets its own out file, numbered by round.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(round++));
        const QString program =
            dir.filePath(QString::fromUtf8(name) + QStringLiteral("/qor-player"));
        makeRecorder(program, out);
        // No home is given, and the entry is for MP3.
        const QByteArray entry = desktopentry::entryFor(program, {}, {"audio/mpeg"});
        const QString entryFile = dir.filePath(QStringLiteral("entry.desktop"));
        test::writeFile(entryFile, entry);
        expectValidEntry(entryFile);
        const QString actionFile =
            actionEntry(entry, dir.filePath(QStringLiteral("action.desktop")));
        ASSERT_FALSE(actionFile.isEmpty());

        EXPECT_EQ(launched(entryFile, song, out), QStringList({program, song}));
        // The action adds "/d" after the file.
        EXPECT_EQ(launched(actionFile, song, out),
                  QStringList({program, song, QStringLiteral("/d")}));
    }
}

TEST(DesktopEntry, PercentSignsAreDoubled) {
    EXPECT_EQ(desktopentry::execArgument(QStringLiteral("/opt/100%/qor")),
              QStringLiteral("/opt/100%%/qor"));
    // A path with a blank is double-quoted, "$" gets a backslash, and "%f" becomes "%%f", so it is
    // not taken as a field code.
    EXPECT_EQ(desktopentry::execArgument(QStringLiteral("/opt/a %f/$x")),
              QStringLiteral("\"/opt/a %%f/\\$x\""));
}

// GLib loads no entry whose program path holds a "%": the pass names such a copy through a
// link, and the association works all the same.
TEST_F(Associations, ProgramPathWithPercentSignsStillOpensFiles) {
    test::TempHome home;
    const QString program = folder(QStringLiteral("100% %f/qor-player"));
    const QString out = folder(QStringLiteral("out"));
    makeRecorder(program, out);
    choose({keys::mp3});
    ASSERT_TRUE(runAssociationPass({program}));
    const QString entry = ownEntry(associationDesktopId({program}));
    expectValidEntry(entry);
    const QString song = folder(QStringLiteral("song.mp3"));
    const QStringList command = launched(entry, song, out);
    ASSERT_EQ(command.size(), 2);
    // The entry runs the program through the link, so the paths are compared after resolving.
    EXPECT_EQ(QFileInfo(command[0]).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
    EXPECT_EQ(command[1], song);
    choose({});
    ASSERT_TRUE(runAssociationPass({program}));
    // After release the link folder must list nothing; a folder that no longer exists lists
    // nothing as well.
    EXPECT_EQ(QDir(folder(QStringLiteral("data/qor-player"))).entryList(QDir::System),
              QStringList());
}

// A copy started on a home of its own hands that home on, so that a file opened from the
// desktop reaches the player on the same settings and playlists.
TEST_F(Associations, CopyOnAHomeOfItsOwnOpensFilesThere) {
    test::TempHome home;
    const QString program = folder(QStringLiteral("copy/qor-player"));
    const QString out = folder(QStringLiteral("out"));
    makeRecorder(program, out);
    const AssociatedProgram onHome{program,
                                   folder(QStringLiteral("my home \"quoted\" 'too' $HOME 5%"))};
    QDir().mkpath(onHome.home);
    choose({keys::mp3});
    ASSERT_TRUE(runAssociationPass(onHome));
    const QString id = associationDesktopId(onHome);
    EXPECT_EQ(queryDefault(QStringLiteral("audio/mpeg")), id);
    const QString entry = ownEntry(id);
    expectValidEntry(entry);

    const QString song = folder(QStringLiteral("a song.mp3"));
    const QString action =
        actionEntry(test::readFile(entry), folder(QStringLiteral("add.desktop")));
    ASSERT_FALSE(action.isEmpty());
    for (const bool addOnly : {false, true}) {
        SCOPED_TRACE(addOnly);
        const QStringList command = launched(addOnly ? action : entry, song, out);
        // The home is passed by "--home" ahead of the file, so a launch from the desktop uses this
        // copy's settings and playlists.
        QStringList expected{program, QStringLiteral("--home"), onHome.home, song};
        if (addOnly)
            expected << QStringLiteral("/d");
        ASSERT_EQ(command, expected);
        // The recorded arguments after the program must parse back to the same home, the same file
        // and the add-only flag.
        const CommandLine line = parseCommandLine(command.mid(1));
        EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
        EXPECT_EQ(line.home, onHome.home);
        EXPECT_EQ(line.arguments.value(0), song);
        EXPECT_EQ(line.addOnly(), addOnly);
    }
}

TEST_F(Associations, EachHomeHasAnEntryOfItsOwn) {
    test::TempHome home;
    const QString program = folder(QStringLiteral("copy/qor-player"));
    const QString first = folder(QStringLiteral("first"));
    const QString second = folder(QStringLiteral("second"));
    const QString plain = associationDesktopId({program});
    // Different homes give different ids, and each differs from the id with no home.
    EXPECT_NE(associationDesktopId({program, first}), associationDesktopId({program, second}));
    EXPECT_NE(associationDesktopId({program, first}), plain);
    // A portable copy keeps its files beside the program: its entry is the one it always had.
    EXPECT_EQ(associationDesktopId({program, folder(QStringLiteral("copy"))}), plain);
    EXPECT_EQ(associationDesktopId({program, folder(QStringLiteral("copy/"))}), plain);

    choose({keys::ogg});
    // The second pass puts the second home's entry first and keeps the first home's after it.
    ASSERT_TRUE(runAssociationPass({program, first}));
    ASSERT_TRUE(runAssociationPass({program, second}));
    EXPECT_EQ(mimeapps::entries(test::readFile(mimeAppsFile()), mimeapps::kDefaultApplications,
                                "audio/ogg"),
              (QList<QByteArray>{associationDesktopId({program, second}).toUtf8(),
                                 associationDesktopId({program, first}).toUtf8()}));
    EXPECT_TRUE(test::readFile(ownEntry(associationDesktopId({program, first})))
                    .contains("--home " + path(first) + " %f"));
}

} // namespace
