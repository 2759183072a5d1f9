// Saving and copying tags: what reaches the file (read back with TagLib, with the editor's own
// reading and as the playlist reads it), the audio untouched, and files that are refused or
// whose write fails left as they were.

#include "mp3fixtures.h"
#include "playlist/filetags.h"
#include "tags/mp3tags.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <unistd.h>

using namespace qor;
using namespace qor::tags;
using test::mp3::Fixture;

namespace {

namespace TL = TagLib;

// What TagLib finds in a saved file, independently of the editor's reading.
struct Stored {
    // Constructed after the save without reading audio properties, so it sees only the tags that
    // reached the disk.
    explicit Stored(const QString& path)
        : file(QFile::encodeName(path).constData(), false) {}
    // Collects every value of every frame with that ID, so a two-value TPE1 gives two entries.
    // to8Bit(true) yields UTF-8, which QString::fromStdString decodes.
    QStringList values(const char* id) {
        QStringList out;
        if (!file.hasID3v2Tag())
            return out;
        for (TL::ID3v2::Frame* frame : file.ID3v2Tag()->frameList(id))
            if (auto* text = dynamic_cast<TL::ID3v2::TextIdentificationFrame*>(frame))
                for (const TL::String& value : text->fieldList())
                    out << QString::fromStdString(value.to8Bit(true));
        return out;
    }
    // Returns the header's major version, or 0 when the file has no ID3v2 tag.
    int version() {
        return file.hasID3v2Tag() ? int(file.ID3v2Tag()->header()->majorVersion()) : 0;
    }
    TL::MPEG::File file;
};

// The ID3v1 tag's raw bytes.
QByteArray id3v1Bytes(const QString& path) {
    const QByteArray bytes = test::readFile(path);
    // Empty when the file is shorter than 128 bytes or its last 128 bytes do not start with TAG.
    return bytes.size() >= 128 && bytes.sliced(bytes.size() - 128).startsWith("TAG")
               ? bytes.sliced(bytes.size() - 128)
               : QByteArray();
}

// What the editor would hand over unchanged: the fields as read.
SaveRequest asRead(const QString& path) {
    // A missing tag is sent as default fields. Saving this request unchanged must then leave the
    // file as it was, as NothingChangedLeavesTheFileAsItIs checks.
    const Mp3Tags tags = readMp3Tags(path);
    SaveRequest request;
    request.id3v1 = tags.id3v1.value_or(Id3v1Fields{});
    request.id3v2 = tags.id3v2.value_or(Id3v2Fields{});
    return request;
}

QStringList hiddenFiles(const QString& folder) {
    // The save's working copies have hidden names like those in LeftoverCopiesRemoved. Any
    // dot-file left in the folder after a save means one was not cleaned up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
}

class SaveTags : public ::testing::Test {
protected:
    // Every test gets a fresh temporary folder. The default name means a second make in the same
    // test replaces the first file.
    QString make(Fixture fixture, const QString& name = "song.mp3") {
        return test::mp3::make(fixture, dir, name);
    }
    // Every save leaves the audio as the encoder wrote it, and no working copy behind.
    void expectAudioWhole(const QString& path) {
        // Stripping both tags and comparing with the encoder's output proves no audio byte moved,
        // whatever the tags' sizes.
        EXPECT_EQ(test::mp3::audioBytes(path), test::readFile(test::mp3::plainMp3()));
        EXPECT_EQ(hiddenFiles(QFileInfo(path).path()), QStringList());
    }
    QTemporaryDir dir;
};

// Each case starts from the fields as read and changes only what it names. It then checks both the
// editor's reading and TagLib's view of the stored frames.
TEST_F(SaveTags, FieldsReachTheFile) {
    const struct {
        const char* name;
        Fixture fixture;
        std::function<void(SaveRequest&)> change;
        std::function<void(const Mp3Tags&, Stored&)> check;
    } cases[] = {
        {"title and two artists; the second composer and the cover stay", Fixture::Id3v23Full,
         [](SaveRequest& r) {
             r.id3v2.title = "Новый";
             // A newline in the artist field should store two TPE1 values, while the editor reads
             // back only the first.
             r.id3v2.artist = "Один\nДва";
         },
         [](const Mp3Tags& t, Stored& s) {
             EXPECT_EQ(t.id3v2->title, "Новый");
             EXPECT_EQ(t.id3v2->artist, "Один");
             EXPECT_EQ(s.values("TPE1"), QStringList({"Один", "Два"}));
             // The request still carries only the first composer, unchanged. The frame must keep
             // its second value rather than be rewritten from the request, and the picture must
             // survive too.
             EXPECT_EQ(s.values("TCOM"), QStringList({"Composer", "Second Composer"}));
             EXPECT_EQ(t.picture->data, test::mp3::cover());
             EXPECT_EQ(t.versionLabel, "2.3");
         }},
        {"every other ID3v2 field", Fixture::Id3v23Full,
         [](SaveRequest& r) {
             r.id3v2.album = "Album";
             r.id3v2.genre = "Jazz";
             r.id3v2.track = "4";
             r.id3v2.link = "http://example.org/";
             r.id3v2.composer = "Композитор";
             r.id3v2.copyright = "(c) 2020";
             r.id3v2.encoder = "Encoder";
             r.id3v2.comment = "Новый комментарий";
             r.id3v2.lyrics = {"ger", "Lied", "Worte"};
         },
         [](const Mp3Tags& t, Stored& s) {
             // Starting from what was read and overriding only the changed fields means any other
             // field that shifted would fail the compare.
             Id3v2Fields want = *t.id3v2;
             want.album = "Album";
             want.genre = "Jazz";
             want.track = "4";
             want.link = "http://example.org/";
             want.composer = "Композитор";
             want.copyright = "(c) 2020";
             want.encoder = "Encoder";
             want.comment = "Новый комментарий";
             want.lyrics = {"ger", "Lied", "Worte"};
             EXPECT_EQ(t.id3v2, want);
             EXPECT_EQ(t.id3v2->title, "Заголовок");
             // The comment with a description is another frame, kept.
             EXPECT_EQ(s.file.ID3v2Tag()->frameList("COMM").size(), 2u);
             auto* lyrics = dynamic_cast<TL::ID3v2::UnsynchronizedLyricsFrame*>(
                 s.file.ID3v2Tag()->frameList("USLT").front());
             EXPECT_EQ(lyrics->language(), TL::ByteVector("ger"));
         }},
        {"an empty track number leaves it", Fixture::Id3v23Full,
         [](SaveRequest& r) {
             // An empty track counts as no change, unlike the fields in the next case, whose
             // frames are removed when emptied. The title change makes sure a write happens.
             r.id3v2.track.clear();
             r.id3v2.title = "T";
         },
         [](const Mp3Tags& t, Stored&) { EXPECT_EQ(t.id3v2->track, "3/12"); }},
        {"empty fields remove their frames", Fixture::Id3v23Full,
         [](SaveRequest& r) {
             r.id3v2.album.clear();
             r.id3v2.link.clear();
             r.id3v2.comment.clear();
             r.id3v2.lyrics = {};
         },
         [](const Mp3Tags& t, Stored& s) {
             EXPECT_EQ(s.values("TALB"), QStringList());
             EXPECT_EQ(t.id3v2->link, "");
             EXPECT_EQ(s.file.ID3v2Tag()->frameList("COMM").size(), 1u); // the iTunNORM one
             EXPECT_TRUE(s.file.ID3v2Tag()->frameList("USLT").isEmpty());
         }},
        {"a new ID3v2 tag is 2.3, a new ID3v1 tag ends the file", Fixture::NoTag,
         [](SaveRequest& r) {
             // A file without ID3v2 gets a 2.3 tag, while an existing 2.4 tag stays 2.4, per the
             // next case. The ID3v1 tag is appended after the audio.
             r.id3v2.title = "Title";
             r.id3v2.artist = "Artist";
             r.id3v1.title = "V1";
             r.id3v1.track = 2;
         },
         [](const Mp3Tags& t, Stored& s) {
             EXPECT_EQ(s.version(), 3);
             EXPECT_EQ(t.id3v2->title, "Title");
             EXPECT_EQ(t.id3v1, (Id3v1Fields{"V1", "", "", "", "", "", 2}));
         }},
        {"2.4 stays 2.4", Fixture::Id3v24Date, [](SaveRequest& r) { r.id3v2.title = "Vier"; },
         [](const Mp3Tags& t, Stored& s) {
             EXPECT_EQ(s.version(), 4);
             EXPECT_EQ(t.id3v2->title, "Vier");
         }},
        {"ID3v1 in Windows-1251, cut to its width, '?' for what it cannot hold",
         Fixture::Cyrillic1251,
         [](SaveRequest& r) {
             // The two characters outside Windows-1251 each become '?'. The artist is cut to 30
             // bytes, one per character in this encoding: "Очень длинное имя исполнителя," is
             // exactly 30.
             r.id3v1.title = "Пока, мир 日本";
             r.id3v1.artist = "Очень длинное имя исполнителя, больше тридцати";
             // Lowercase "blues" is matched to the list's "Blues". Album and comment were not
             // changed, so they keep the fixture's values.
             r.id3v1.genre = "blues";
             r.id3v1.year = "2011";
         },
         [](const Mp3Tags& t, Stored&) {
             EXPECT_EQ(t.id3v1, (Id3v1Fields{"Пока, мир ??", "Очень длинное имя исполнителя,",
                                             "Альбом", "Blues", "2011", "Коммент", 0}));
         }},
        {"an empty ID3v1 year leaves it", Fixture::Id3v1Only,
         [](SaveRequest& r) {
             // An empty year keeps the stored 1987; the title change makes sure the tag is
             // written.
             r.id3v1.year.clear();
             r.id3v1.title = "New";
         },
         [](const Mp3Tags& t, Stored&) { EXPECT_EQ(t.id3v1->year, "1987"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = make(c.fixture);
        SaveRequest request = asRead(path);
        c.change(request);
        // ASSERT stops the case here, so the checks never run against a file that was not saved.
        ASSERT_EQ(saveMp3Tags(path, request), SaveResult::Saved);
        Stored stored(path);
        c.check(readMp3Tags(path), stored);
        expectAudioWhole(path);
    }
}

TEST_F(SaveTags, ThePlaylistReadsTheNewTitleAndArtist) {
    // The playlist's reader must see the new title and artist whatever the file held before: a
    // full 2.3 tag, a hand-written Windows-1251 ID3v1 tag, 8-bit ID3v2 text or no tag. The length
    // must still read "00:02".
    for (const Fixture fixture :
         {Fixture::Id3v23Full, Fixture::Cyrillic1251, Fixture::EightBitId3v2, Fixture::NoTag}) {
        const QString path = make(fixture);
        SaveRequest request = asRead(path);
        request.id3v2.title = "Новое название";
        request.id3v2.artist = "Новый артист";
        ASSERT_EQ(saveMp3Tags(path, request), SaveResult::Saved);
        const std::optional<FileTags> read = readFileTags(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->title, "Новое название");
        EXPECT_EQ(read->artist, "Новый артист");
        EXPECT_EQ(read->time, "00:02");
    }
}

// An empty or zero year keeps the stored one. A non-numeric year keeps it in 2.4 but is stored as
// 0 in 2.3. Spaces are trimmed. The stored month and day survive a new year, so 2005 gives
// 2005-12-05, and a new tag holds the year alone.
TEST_F(SaveTags, YearRules) {
    const struct {
        Fixture fixture;
        const char* field;
        QString year;   // as read back
        QString stored; // TDRC, as TagLib reads TYER and TDAT of a 2.3 tag
    } cases[] = {
        {Fixture::Id3v23Full, "", "1999", "1999-12-05"},
        {Fixture::Id3v23Full, "0", "1999", "1999-12-05"},
        {Fixture::Id3v23Full, "2005", "2005", "2005-12-05"},
        {Fixture::Id3v23Full, "abc", "0", "0000-12-05"},
        {Fixture::Id3v24Date, "", "2001", "2001-05-12"},
        {Fixture::Id3v24Date, "0", "2001", "2001-05-12"},
        {Fixture::Id3v24Date, " 2010 ", "2010", "2010-05-12"},
        {Fixture::Id3v24Date, "abc", "2001", "2001-05-12"},
        {Fixture::NoTag, "1984", "1984", "1984"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " into fixture " + std::to_string(int(c.fixture)));
        const QString path = make(c.fixture);
        SaveRequest request = asRead(path);
        request.id3v2.year = c.field;
        request.id3v2.encoder = "changed"; // something to write in every case
        ASSERT_EQ(saveMp3Tags(path, request), SaveResult::Saved);
        EXPECT_EQ(readMp3Tags(path).id3v2->year, c.year);
        // Exactly one TDRC value must come back, so an extra date frame would fail too.
        EXPECT_EQ(Stored(path).values("TDRC"), QStringList{c.stored});
        expectAudioWhole(path);
    }
}

// A removal flag drops the whole tag even when the request carries fields for it. The other tag is
// still written from the request, so a kept ID3v1 shows the new title.
TEST_F(SaveTags, RemovalsWinOverTheFields) {
    const struct {
        const char* name;
        bool removeId3v1;
        bool removeId3v2;
        bool keepsId3v1;
        bool keepsId3v2;
    } cases[] = {
        {"ID3v1", true, false, false, true},
        {"ID3v2", false, true, true, false},
        {"both", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = make(Fixture::Id3v24Date);
        SaveRequest request = asRead(path);
        request.removeId3v1 = c.removeId3v1;
        request.removeId3v2 = c.removeId3v2;
        request.id3v1.title = "ignored when removed";
        ASSERT_EQ(saveMp3Tags(path, request), SaveResult::Saved);
        const Mp3Tags tags = readMp3Tags(path);
        EXPECT_EQ(tags.id3v1.has_value(), c.keepsId3v1);
        EXPECT_EQ(tags.id3v2.has_value(), c.keepsId3v2);
        if (c.keepsId3v1) {
            EXPECT_EQ(tags.id3v1->title, "ignored when removed");
        }
        // The 2.4 label remains only while ID3v2 is kept; otherwise it falls back to "-".
        EXPECT_EQ(tags.versionLabel, c.keepsId3v2 ? "2.4" : "-");
        expectAudioWhole(path);
    }
}

// A request equal to what was read must leave every byte as it was, including a hand-written ID3v1
// block and a file with no tags.
TEST_F(SaveTags, NothingChangedLeavesTheFileAsItIs) {
    for (const Fixture fixture : {Fixture::Id3v23Full, Fixture::Cyrillic1251, Fixture::NoTag}) {
        const QString path = make(fixture);
        const QByteArray before = test::readFile(path);
        EXPECT_EQ(saveMp3Tags(path, asRead(path)), SaveResult::Saved);
        EXPECT_EQ(test::readFile(path), before);
    }
}

TEST_F(SaveTags, PermissionsAndLinksKept) {
    const QString path = make(Fixture::Id3v24Date);
    const QString link = dir.filePath("link.mp3");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
    // Everything goes through the link: reading, saving, and then checking that it is still a
    // symbolic link while the target holds the change.
    SaveRequest request = asRead(link);
    request.id3v2.title = "Through the link";
    ASSERT_EQ(saveMp3Tags(link, request), SaveResult::Saved);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readMp3Tags(path).id3v2->title, "Through the link");
    struct stat saved {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &saved), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of st_mode.
    EXPECT_EQ(saved.st_mode & 07777, 0640u);
    expectAudioWhole(path);
}

// What a rename of a new file over the old one would lose: the other names of a hard-linked
// file, and the extended attributes other programs keep on it.
TEST_F(SaveTags, AttributesAndHardLinksKept) {
    {
        SCOPED_TRACE("a user attribute");
        const QString path = make(Fixture::Id3v24Date);
        const QByteArray name = QFile::encodeName(path);
        // setxattr fails with ENOTSUP or EPERM where user attributes are not allowed. The printed
        // line reports a skip while the hard-link block below still runs.
        if (setxattr(name.constData(), "user.qor.rating", "5", 1, 0) != 0) {
            EXPECT_TRUE(errno == ENOTSUP || errno == EPERM) << strerror(errno);
            std::printf("[  SKIPPED ] %s takes no user attributes\n", qPrintable(dir.path()));
        } else {
            SaveRequest request = asRead(path);
            request.id3v2.title = "Rated";
            ASSERT_EQ(saveMp3Tags(path, request), SaveResult::Saved);
            char value[8] = {};
            // getxattr returns the value's length, 1. The zeroed buffer supplies the terminator
            // that EXPECT_STREQ needs.
            EXPECT_EQ(getxattr(name.constData(), "user.qor.rating", value, sizeof value), 1);
            EXPECT_STREQ(value, "5");
            EXPECT_EQ(readMp3Tags(path).id3v2->title, "Rated");
            expectAudioWhole(path);
        }
    }
    {
        SCOPED_TRACE("a second name");
        const QString path = make(Fixture::Id3v23Full);
        const QString other = dir.filePath("other name.mp3");
        ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()),
                  0);
        SaveRequest request = asRead(path);
        request.id3v2.title = "Both names";
        request.id3v1.title = "Both";
        ASSERT_EQ(saveMp3Tags(path, request), SaveResult::Saved);
        EXPECT_EQ(readMp3Tags(other).id3v2->title, "Both names");
        EXPECT_EQ(readMp3Tags(other).id3v1->title, "Both");
        EXPECT_EQ(readMp3Tags(other).picture->data, test::mp3::cover());
        struct stat a {};
        struct stat b {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &a), 0);
        ASSERT_EQ(stat(QFile::encodeName(other).constData(), &b), 0);
        // The same inode and a link count of 2 show the file was written in place rather than
        // replaced by a new file under one of its names.
        EXPECT_EQ(a.st_ino, b.st_ino);
        EXPECT_EQ(a.st_nlink, 2u);
        expectAudioWhole(other);
        // A smaller tag leaves no old bytes behind at the end.
        request.removeId3v2 = true;
        ASSERT_EQ(saveMp3Tags(other, request), SaveResult::Saved);
        EXPECT_FALSE(readMp3Tags(path).id3v2);
        // With ID3v2 gone, only the audio and the 128-byte ID3v1 tag remain, so the size is the
        // plain tone's plus 128.
        EXPECT_EQ(test::readFile(path).size(), test::readFile(test::mp3::plainMp3()).size() + 128);
        expectAudioWhole(path);
    }
}

// A group-writable file of another user, saved by a member of the group: a new file would be
// the saver's, since only the superuser may give a file away.
TEST_F(SaveTags, AnotherUsersFileKeepsItsOwner) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make another user's file and become that user";
    // Any user and group ids other than 0 serve; the same number is used for both.
    constexpr uid_t kUser = 65534;
    constexpr gid_t kGroup = 65534;
    const QString path = make(Fixture::Id3v23Full);
    const QByteArray name = QFile::encodeName(path);
    // The folder is opened to everyone so the child, no longer root, can still make its working
    // copy there.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    // Owned by root and the group, mode 0664: only group membership lets the child write it.
    ASSERT_EQ(chown(name.constData(), 0, kGroup), 0);
    ASSERT_EQ(chmod(name.constData(), 0664), 0);
    SaveRequest request = asRead(path);
    request.id3v2.title = "Group work";
    // The save runs in a forked child so the test process stays root. setgroups and setgid must
    // come before setuid, which drops the privilege both need.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kGroup) != 0 || setuid(kUser) != 0)
            _exit(100);
        // _exit skips the exit handlers in the forked copy. The exit code is the SaveResult value
        // for the parent to compare, and 100 marks a failed identity switch.
        _exit(int(saveMp3Tags(path, request)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), int(SaveResult::Saved));
    struct stat saved {};
    ASSERT_EQ(stat(name.constData(), &saved), 0);
    // The owner is still root and the group is kept, so the file was not recreated under the
    // child's user.
    EXPECT_EQ(saved.st_uid, 0u);
    EXPECT_EQ(saved.st_gid, kGroup);
    EXPECT_EQ(saved.st_mode & 07777, 0664u);
    EXPECT_EQ(readMp3Tags(path).id3v2->title, "Group work");
    expectAudioWhole(path);
}

// A save cut short by a crash leaves its working copy; the next save in that folder removes
// those old enough that no save can still be writing them, and nothing else.
TEST_F(SaveTags, LeftoverCopiesRemoved) {
    // Each case that survives differs from the removed ones in just one respect: its age, its
    // leading dot, its marker or its suffix.
    const struct {
        const char* name;
        int ageSeconds;
        bool removed;
    } cases[] = {
        {".crashed.mp3.qor-save-Ab12Cd", 600, true},
        {".song.mp3.qor-save-xYz789", 3600, true},
        {".busy.mp3.qor-save-Q1w2E3", 0, false},        // another save may be writing it
        {".notes.txt.Ab12Cd", 600, false},              // another program's
        {"crashed.mp3.qor-save-Ab12Cd", 600, false},    // not hidden: not ours
        {".crashed.mp3.qor-save-Ab12Cd.x", 600, false}, // another name
    };
    for (const auto& c : cases) {
        const QByteArray path = QFile::encodeName(dir.filePath(c.name));
        test::writeFile(dir.filePath(c.name), "partial");
        // utimes takes access time first, then modification time; both are set to now minus the
        // case's age.
        timeval times[2] = {};
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= c.ageSeconds;
        times[1] = times[0];
        ASSERT_EQ(utimes(path.constData(), times), 0);
    }
    // The save runs in the same folder after the leftovers exist, so its cleanup can see them.
    const QString path = make(Fixture::Id3v24Date);
    SaveRequest request = asRead(path);
    request.id3v2.title = "New";
    ASSERT_EQ(saveMp3Tags(path, request), SaveResult::Saved);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)), !c.removed);
    }
}

// A read-only file, a folder, a missing path and a device must all give NotWritable. The
// ID3v2-to-ID3v1 copy must also return false, with no byte changed and no hidden file left.
TEST_F(SaveTags, RefusedFilesUntouched) {
    const QString readOnly = make(Fixture::Id3v23Full, "readonly.mp3");
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString folder = dir.filePath("folder.mp3");
    QDir().mkdir(folder);
    for (const QString& path :
         {readOnly, folder, dir.filePath("missing.mp3"), QString("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        // Only regular files have contents to compare; the folder, the missing path and /dev/null
        // are not regular files.
        const QByteArray before = QFileInfo(path).isFile() ? test::readFile(path) : QByteArray();
        SaveRequest request = asRead(path);
        request.id3v2.title = "New";
        EXPECT_EQ(saveMp3Tags(path, request), SaveResult::NotWritable);
        EXPECT_FALSE(copyId3v2ToId3v1(path));
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(test::readFile(path), before);
        }
    }
    EXPECT_EQ(hiddenFiles(dir.path()), QStringList());
}

TEST_F(SaveTags, FolderThatTakesNoNewFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into a read-only folder";
    const QString path = make(Fixture::Id3v23Full);
    const QByteArray before = test::readFile(path);
    // The owner may list and enter the folder but not create files in it, so no working copy can
    // be made, even though the file itself is still writable.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    SaveRequest request = asRead(path);
    request.id3v2.title = "New";
    EXPECT_EQ(saveMp3Tags(path, request), SaveResult::NotWritable);
    // Write access is restored so the temporary folder can be removed at the end of the test.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(test::readFile(path), before);
}

// A write that stops half-way (here at the file size limit, as on a full disk): the copy is
// thrown away and the original stays whole, also when TagLib itself does not notice.
TEST_F(SaveTags, AFailedWriteLeavesTheOriginal) {
    const struct {
        const char* name;
        qint64 slack; // bytes a file may grow beyond the original's size
    } cases[] = {
        {"the copy cannot be made", -1000},
        {"the grown tag cannot be written", 1000},
    };
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // turns the oversized write into a plain write error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = make(Fixture::Id3v23Full);
        const QByteArray before = test::readFile(path);
        SaveRequest request = asRead(path);
        // 100 000 lyric characters make the tag far larger than the original, so the write has to
        // cross the limit.
        request.id3v2.lyrics.text = QString(100000, u'x');
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        // A slack of -1000 puts the limit below the file's own size, so not even a full copy fits.
        // A slack of +1000 lets a same-size copy through but not the grown tag.
        limited.rlim_cur = rlim_t(before.size() + c.slack);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const SaveResult result = saveMp3Tags(path, request);
        // The limit is restored right after the save so the checks and later tests can write
        // normally.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(result, SaveResult::Failed);
        EXPECT_EQ(test::readFile(path), before);
        EXPECT_EQ(hiddenFiles(dir.path()), QStringList());
    }
    std::signal(SIGXFSZ, previous);
}

TEST_F(SaveTags, Copies) {
    {
        SCOPED_TRACE("ID3v1 into a new ID3v2 tag; the ID3v1 tag as it was");
        const QString path = make(Fixture::Id3v1Only);
        const QByteArray v1 = id3v1Bytes(path);
        // With no ID3v2 in the file, the copy creates one from every ID3v1 field, the track as the
        // text "7", and leaves the ID3v1 bytes as they were.
        ASSERT_TRUE(copyId3v1ToId3v2(path));
        const Mp3Tags tags = readMp3Tags(path);
        Id3v2Fields want;
        want.title = "V1 Title";
        want.artist = "V1 Artist";
        want.album = "V1 Album";
        want.genre = "Rock";
        want.year = "1987";
        want.track = "7";
        want.comment = "V1 comment";
        EXPECT_EQ(tags.id3v2, want);
        EXPECT_EQ(id3v1Bytes(path), v1);
        expectAudioWhole(path);
    }
    {
        SCOPED_TRACE("ID3v2 into ID3v1, overwriting it, in Windows-1251");
        const QString path = make(Fixture::Id3v23Full);
        // This overwrites the existing ID3v1 tag with the first ID3v2 values; track 3 comes from
        // "3/12".
        ASSERT_TRUE(copyId3v2ToId3v1(path));
        EXPECT_EQ(readMp3Tags(path).id3v1, (Id3v1Fields{"Заголовок", "Artist One", "Альбом", "Rock",
                                                        "1999", "Комментарий", 3}));
        // The raw tag is searched for a fixed byte sequence, so the encoding on disk is tested,
        // not only the round trip through the reader.
        EXPECT_TRUE(id3v1Bytes(path).contains("\xc7\xe0\xe3\xee\xeb\xee\xe2\xee\xea"));
        expectAudioWhole(path);
    }
    {
        SCOPED_TRACE("nothing to copy from");
        const QString none = make(Fixture::NoTag, "none.mp3");
        const QString v1 = make(Fixture::Id3v1Only, "v1.mp3");
        const QByteArray noneBefore = test::readFile(none);
        const QByteArray v1Before = test::readFile(v1);
        // With no source tag, each copy returns false and leaves both files byte for byte as they
        // were.
        EXPECT_FALSE(copyId3v1ToId3v2(none));
        EXPECT_FALSE(copyId3v2ToId3v1(v1));
        EXPECT_EQ(test::readFile(none), noneBefore);
        EXPECT_EQ(test::readFile(v1), v1Before);
    }
}

} // namespace
