/*
 * Checks update staging: stage() unpacks a zip package into a hidden ".update-staged" folder
 * inside the program folder, and apply() later moves those files over the old ones. Each test
 * starts from a temporary folder holding "program" with an old player and a QOR.ini, and tree()
 * lists every path below a folder. Comparing whole trees shows that a rejected package leaves no
 * staged, unpacking or download folders behind, and that apply() also clears what an interrupted
 * run left.
 */
#include "options/stagedupdate.h"
#include "testsupport.h"
#include "updatefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qor::test;
using qor::update::StagedUpdate;
using Result = StagedUpdate::Result;

namespace {

// Every path below a folder, hidden ones included, relative to it.
QStringList tree(const QString& folder) {
    QStringList paths;
    // Hidden and System entries are listed so that leftover dot folders show up, and sorting makes
    // the comparison independent of the order in which entries are visited.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

class StagedUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = root.filePath("program");
        QDir().mkpath(program);
        writeFile(program + "/qor-player", "old player");
        // Stands for the settings file, which no package may overwrite.
        writeFile(program + "/QOR.ini", "[QOR]\nVersion=745\n");
    }
    Result stage(const QByteArray& zip) {
        // The package is written beside the program folder, not inside it, so it never appears in
        // tree(program).
        writeFile(root.filePath("package.zip"), zip);
        return StagedUpdate::stage(root.filePath("package.zip"), program);
    }

    QTemporaryDir root;
    QString program;
};

TEST_F(StagedUpdateTest, StagedFilesReplaceTheOldOnesAtTheNextStart) {
    // Only the entry with 0755 regular-file mode should come out executable; the language file has
    // no mode given.
    ASSERT_EQ(stage(makeZip({{"qor-player", "new player", S_IFREG | 0755},
                             {"Language/", {}, S_IFDIR | 0755},
                             {"Language/English.lng", "[Options]\n"}})),
              Result::Done);
    // Nothing in use changes before the next start.
    EXPECT_EQ(readFile(program + "/qor-player"), "old player");
    EXPECT_EQ(tree(program), QStringList({".update-staged", ".update-staged/Language",
                                          ".update-staged/Language/English.lng",
                                          ".update-staged/qor-player", "QOR.ini", "qor-player"}));

    // The staged folder itself is gone after apply, as the tree shows.
    EXPECT_EQ(StagedUpdate::apply(program), Result::Done);
    EXPECT_EQ(tree(program),
              QStringList({"Language", "Language/English.lng", "QOR.ini", "qor-player"}));
    EXPECT_EQ(readFile(program + "/qor-player"), "new player");
    EXPECT_TRUE(QFileInfo(program + "/qor-player").isExecutable());
    EXPECT_FALSE(QFileInfo(program + "/Language/English.lng").isExecutable());
    EXPECT_EQ(readFile(program + "/QOR.ini"), "[QOR]\nVersion=745\n"); // not in the package

    // With the staged folder used up, a second apply finds nothing to do.
    EXPECT_EQ(StagedUpdate::apply(program), Result::Nothing);
}

// Rejected names include parent references, absolute paths, backslashes, links, FIFOs, the
// settings file, the proxy password, the playlist folder and the update's own working folders,
// matched whatever their case.
TEST_F(StagedUpdateTest, HostileOrBrokenArchivesLeaveNothingBehind) {
    const struct {
        const char* name;
        QByteArray zip;
        Result result;
    } cases[] = {
        {"parent folder", makeZip({{"qor-player", "x"}, {"../evil", "x"}}), Result::UnsafeEntry},
        {"parent inside", makeZip({{"Skins/../../evil", "x"}}), Result::UnsafeEntry},
        {"absolute path", makeZip({{"/tmp/evil", "x"}}), Result::UnsafeEntry},
        {"backslash", makeZip({{"..\\evil", "x"}}), Result::UnsafeEntry},
        {"link", makeZip({{"qor-player", "/bin/sh", S_IFLNK | 0777}}), Result::UnsafeEntry},
        {"fifo", makeZip({{"pipe", "", S_IFIFO | 0644}}), Result::UnsafeEntry},
        // The program folder of a portable copy is its settings folder too.
        {"settings", makeZip({{"qor-player", "x"}, {"QOR.ini", "[QOR]\n"}}), Result::UnsafeEntry},
        {"settings in other case", makeZip({{"qor.INI", "x"}}), Result::UnsafeEntry},
        {"proxy password", makeZip({{"Proxy-Password", "x"}}), Result::UnsafeEntry},
        {"playlist folder", makeZip({{"Pls/", {}, S_IFDIR | 0755}}), Result::UnsafeEntry},
        {"saved playlist", makeZip({{"qor-player", "x"}, {"pls/1.m3u", "x"}}), Result::UnsafeEntry},
        {"staged", makeZip({{".update-staged/qor-player", "x"}}), Result::UnsafeEntry},
        {"unpacking", makeZip({{".Update-Unpacking-Ab12Cd/x", "x"}}), Result::UnsafeEntry},
        {"download", makeZip({{".update-download-Ab12Cd", "x"}}), Result::UnsafeEntry},
        {"not a zip", "PK\x03\x04 but nothing more", Result::NotAZip},
        {"empty", makeZip({}), Result::NotAZip},
    };
    // The same fixture is reused for every case, so anything one rejected package left would make
    // the later tree checks fail too.
    for (const auto& c : cases) {
        EXPECT_EQ(stage(c.zip), c.result) << c.name;
        EXPECT_EQ(tree(program), QStringList({"QOR.ini", "qor-player"})) << c.name;
        EXPECT_EQ(tree(root.path()),
                  QStringList({"package.zip", "program", "program/QOR.ini", "program/qor-player"}))
            << c.name;
    }
}

TEST_F(StagedUpdateTest, AStartRemovesUnpackingAndDownloadsACrashInterrupted) {
    writeFile(program + "/.update-unpacking-Ab12Cd/qor-player", "half");
    writeFile(program + "/.update-download-Ef34Gh", "PK\x03\x04 half");
    // An apply with nothing staged still removes the half-written unpacking folder and download
    // file, and reports Nothing.
    EXPECT_EQ(StagedUpdate::apply(program), Result::Nothing);
    EXPECT_EQ(tree(program), QStringList({"QOR.ini", "qor-player"}));
}

} // namespace
