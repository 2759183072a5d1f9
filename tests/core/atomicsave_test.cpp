// Saving on a full disk, on a real file system: a small tmpfs, where the machine lets us mount
// one.

#include "core/atomicsave.h"
#include "core/inidocument.h"
#include "core/inifile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

using namespace qor;

namespace {

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // In a mount namespace of this test's own, so a test that dies leaves no mount behind.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0,
                    "size=64k,mode=0700") != 0)
            GTEST_SKIP() << "mounting a tmpfs takes root (CAP_SYS_ADMIN): " << strerror(errno);
        mounted = true;
        test::writeFile(path("old.txt"), "what was saved before\n");
        // Every free block taken: the next write has nowhere to go.
        QFile filler(path("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    void TearDown() override {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList leftOver() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    bool mounted = false;
};

TEST_F(FullDisk, ASaveThatDoesNotFitFailsAndLeavesTheOldFileWhole) {
    // Small enough for the write buffer: the full disk only shows when it is flushed.
    EXPECT_FALSE(saveAtomically(path("old.txt"), "twelve bytes"));
    EXPECT_EQ(test::readFile(path("old.txt")), "what was saved before\n");

    IniFile settings(path("old.txt"));
    IniDocument document;
    document.setValue(u"QOR", u"Version", u"0.7.4.5");
    EXPECT_FALSE(settings.save(document));
    EXPECT_EQ(test::readFile(path("old.txt")), "what was saved before\n");

    EXPECT_FALSE(saveAtomically(path("new.txt"), QByteArray(100000, 'y')));
    EXPECT_EQ(leftOver(), (QStringList{"filler", "old.txt"})) << "no temporary file stays";

    QFile::remove(path("filler"));
    EXPECT_TRUE(saveAtomically(path("old.txt"), "twelve bytes"));
    EXPECT_EQ(test::readFile(path("old.txt")), "twelve bytes");
}

} // namespace
