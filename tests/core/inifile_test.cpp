#include "core/inidocument.h"
#include "core/inifile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace qor;
using qor::test::readFile;
using qor::test::writeFile;

TEST(IniFile, TypedReadsFallBackToTheCallersDefault) {
    QTemporaryDir dir;
    const QString path = dir.filePath("QOR.ini");
    writeFile(path,
              "[T]\nnum=12\nneg=-1\nspaced= 7 \nword=abc\nempty=\nmixed=12abc\nbig=99999999999\n"
              "zero=0\nhex=0x10\n");
    const IniFile ini(path);
    struct Case {
        const char16_t* key;
        int integer;  // read with default 500
        bool boolean; // read with default true
    };
    const Case cases[] = {
        {u"num", 12, true},    {u"neg", -1, true},     {u"spaced", 7, true}, {u"word", 500, true},
        {u"empty", 500, true}, {u"mixed", 500, true},  {u"big", 500, true},  {u"zero", 0, false},
        {u"hex", 500, true},   {u"absent", 500, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.readInteger(u"T", c.key, 500), c.integer)
            << QString::fromUtf16(c.key).toStdString();
        EXPECT_EQ(ini.readBool(u"t", c.key, true), c.boolean)
            << QString::fromUtf16(c.key).toStdString();
    }
    EXPECT_FALSE(ini.readBool(u"T", u"word", false));
    EXPECT_EQ(ini.readString(u"T", u"empty", QStringLiteral("d")), QString());
    EXPECT_EQ(ini.readString(u"T", u"absent", QStringLiteral("d")), QStringLiteral("d"));

    // Values used as table indexes never leave the table.
    EXPECT_EQ(ini.readIntegerInRange(u"T", u"num", 1, 0, 2), 1);
    EXPECT_EQ(ini.readIntegerInRange(u"T", u"neg", 1, 0, 4), 1);
    EXPECT_EQ(ini.readIntegerInRange(u"T", u"zero", 1, 0, 4), 0);

    EXPECT_EQ(IniFile(dir.filePath("missing.ini")).readInteger(u"T", u"num", 3), 3);
}

TEST(IniFile, ObjectsOnOneFileSeeEachOthersWrites) {
    QTemporaryDir dir;
    IniFile a(dir.filePath("QOR.ini"));
    IniFile b(dir.filePath("QOR.ini"));
    ASSERT_TRUE(a.writeInteger(u"Volume", u"Last", 200));
    EXPECT_EQ(b.readInteger(u"volume", u"last", 500), 200);
    ASSERT_TRUE(b.writeBool(u"QOR", u"StayOnTop", true));
    ASSERT_TRUE(b.writeString(u"Skin", u"Name", u"Другой"));
    EXPECT_TRUE(a.readBool(u"QOR", u"StayOnTop", false));
    EXPECT_EQ(a.readString(u"Skin", u"Name", {}), QStringLiteral(u"Другой"));
    EXPECT_EQ(a.readInteger(u"Volume", u"Last", 500), 200);
    ASSERT_TRUE(a.deleteKey(u"Volume", u"Last"));
    EXPECT_FALSE(b.valueExists(u"Volume", u"Last"));
    ASSERT_TRUE(a.eraseSection(u"Skin"));
    EXPECT_FALSE(b.sectionExists(u"Skin"));
}

TEST(IniFile, WriteReplacesTheFileAtomicallyAndKeepsItsMode) {
    QTemporaryDir dir;
    const QString path = dir.filePath("QOR.ini");
    writeFile(path, "[A]\nk=1\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    IniFile ini(path);
    ASSERT_TRUE(ini.writeInteger(u"A", u"k", 2));
    EXPECT_EQ(readFile(path), QByteArray("[A]\nk=2\n"));
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadUser | QFile::WriteUser);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"QOR.ini"}));
}

TEST(IniFile, FailedWritesLeaveTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/QOR.ini"); // the folder does not exist
    IniFile ini(path);
    EXPECT_FALSE(ini.writeInteger(u"A", u"k", 1));
    EXPECT_FALSE(QFile::exists(path));

    // A name that cannot be stored changes nothing on disk.
    const QString good = dir.filePath("QOR.ini");
    writeFile(good, "[A]\nk=1\n");
    IniFile existing(good);
    EXPECT_FALSE(existing.writeString(u"A", u"bad=key", u"x"));
    EXPECT_EQ(readFile(good), QByteArray("[A]\nk=1\n"));
}

namespace {

// Runs what as a process that has run out of file descriptors (EMFILE): every open fails, even
// as root, and the files themselves are fine.
template <typename What> void withoutFreeDescriptors(What&& what) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 4096); // quick to fill
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    what();
    for (const int fd : taken)
        ::close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
}

} // namespace

TEST(IniFile, AFailedReadNeverReplacesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("QOR.ini");
    const QByteArray original = "[QOR]\nVersion=0.7.4.5\n[Volume]\nLast=200\n[Skin]\nName=Dark\n";
    writeFile(path, original);
    IniFile ini(path);

    // Whole-file rewrites (the exit settings, the playlist keys) load, change and save: here
    // the closing player's, with a read that fails.
    IniDocument document;
    int volume = 0;
    bool written = true;
    withoutFreeDescriptors([&] {
        document = ini.load();
        volume = ini.readInteger(u"Volume", u"Last", 500);
        written = ini.writeInteger(u"Volume", u"Last", 100);
    });
    EXPECT_TRUE(document.isUnreadable());
    EXPECT_EQ(volume, 500); // reads fall back to their defaults
    EXPECT_FALSE(written);
    document.setValue(u"Skin", u"Name", u"Light");
    EXPECT_TRUE(document.isUnreadable()); // a change does not make it whole
    EXPECT_FALSE(ini.save(document));
    EXPECT_EQ(readFile(path), original);

    // Read again once it can be: saved as usual.
    document = ini.load();
    EXPECT_FALSE(document.isUnreadable());
    document.setValue(u"Skin", u"Name", u"Light");
    ASSERT_TRUE(ini.save(document));
    EXPECT_EQ(ini.readInteger(u"Volume", u"Last", 500), 200);

    // A folder in the file's place cannot be read either; no file at all is an empty one.
    QDir().mkpath(dir.filePath("folder.ini"));
    EXPECT_TRUE(IniFile(dir.filePath("folder.ini")).load().isUnreadable());
    EXPECT_FALSE(IniFile(dir.filePath("none.ini")).load().isUnreadable());
}
