/*
 * Checks the list operations behind playlist editing: sorting by a field, shuffling, removing
 * duplicate lines, finding rows whose files are gone, and deleting the files of selected entries.
 * The pure functions take and return lists of entry strings. deleteSelectedFiles works on a
 * TrackList and calls two callbacks: one confirms each selected entry, the other confirms deleting
 * a file for good when trashing fails. The deletion tests point XDG_DATA_HOME at a temporary
 * folder and check the rows left, the files on disk and the trash contents.
 */
#include "playlist/filedeletion.h"
#include "playlist/listediting.h"
#include "playlist/tracklist.h"
#include "testsupport.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace qor;
using namespace qor::listediting;

namespace {

// Keeps only the first field, the file path, so sort orders can be compared by name.
QList<QString> files(const QList<QString>& entries) {
    QList<QString> names;
    for (const QString& e : entries)
        names.append(e.section(u'|', 0, 0));
    return names;
}

TEST(ListEditing, SortsByTextKeys) {
    const QList<QString> list = {
        "/m/b.mp3|Beta|Zulu|03:00|128|44.1|Joint Stereo",
        "/m/a.mp3|alpha|Yankee|10:00|64|22.05|Mono",
        "/m/c.ogg|||00:00|||",
        "/m/d.mp3|Delta|xray|01:00|320|48|Stereo",
        "/m/e.wav|||00:00|1411|8|Stereo",
    };
    struct Case {
        const char* name;
        SortKey key;
        QList<QString> order;
    };
    // Keys compare as text without regard to case. An empty artist or title is replaced by the
    // file name, so "/m/c.ogg" lands between "Beta" and "Delta". Sample rates sort as text:
    // "22.05" < "44.1" < "48" < "8". Format goes by extension, keeping list order among the three
    // MP3s.
    const Case cases[] = {
        // Without an artist the file name counts; case does not.
        {"artist", SortKey::Artist, {"/m/a.mp3", "/m/b.mp3", "/m/c.ogg", "/m/d.mp3", "/m/e.wav"}},
        {"title", SortKey::Title, {"/m/c.ogg", "/m/e.wav", "/m/d.mp3", "/m/a.mp3", "/m/b.mp3"}},
        {"duration",
         SortKey::Duration,
         {"/m/c.ogg", "/m/e.wav", "/m/d.mp3", "/m/b.mp3", "/m/a.mp3"}},
        {"file name",
         SortKey::FileName,
         {"/m/a.mp3", "/m/b.mp3", "/m/c.ogg", "/m/d.mp3", "/m/e.wav"}},
        {"format", SortKey::Format, {"/m/b.mp3", "/m/a.mp3", "/m/d.mp3", "/m/c.ogg", "/m/e.wav"}},
        // Text, not numbers: "0" (no bit rate), 128, 1411, 320, 64.
        {"bit rate",
         SortKey::Bitrate,
         {"/m/c.ogg", "/m/b.mp3", "/m/e.wav", "/m/d.mp3", "/m/a.mp3"}},
        {"sample rate",
         SortKey::Samplerate,
         {"/m/c.ogg", "/m/a.mp3", "/m/b.mp3", "/m/d.mp3", "/m/e.wav"}},
        {"channels",
         SortKey::Channels,
         {"/m/c.ogg", "/m/b.mp3", "/m/a.mp3", "/m/d.mp3", "/m/e.wav"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files(sorted(list, c.key)), c.order) << c.name;
}

TEST(ListEditing, SortIsStable) {
    // No titles and equal file names: both stay, in their old order.
    const QList<QString> list = {"/x/same.mp3|A||00:00|||", "/y/same.mp3|B||00:00|||",
                                 "/z/abc.mp3|C||00:00|||"};
    // The two "same.mp3" keys compare equal and keep their order; "abc" goes before them.
    EXPECT_EQ(sorted(list, SortKey::Title), (QList<QString>{list[2], list[0], list[1]}));
    // An empty list sorts to an empty list.
    EXPECT_TRUE(sorted({}, SortKey::Artist).isEmpty());
}

// A big list (its copies of a line sharing one text, others equal in text alone, others
// differing in case) sorts and loses its duplicates as the plain definitions say.
TEST(ListEditing, BigListsWithSharedCopies) {
    // Artist numbers repeat every 50 lines and alternate between "Artist" and "artist", so many
    // keys are equal except for case. Titles repeat every 13 and minutes every 60.
    QList<QString> texts;
    for (int i = 0; i < 700; ++i)
        texts.append(QStringLiteral("/m/%1.mp3|%2|T %3|01:%4|||")
                         .arg(i)
                         .arg(i % 2 ? QStringLiteral("artist %1").arg(i % 50)
                                    : QStringLiteral("Artist %1").arg(i % 50))
                         .arg(i % 13)
                         .arg(i % 60, 2, 10, QLatin1Char('0')));
    QList<QString> list;
    for (int i = 0; i < 20'000; ++i) {
        // 31 and 700 share no factor, so all 700 texts are used again and again over 20,000 lines.
        // Every third line is a copy with its own buffer, so equality must hold by text, not by
        // shared storage.
        const QString& text = texts[(i * 31) % texts.size()];
        list.append(i % 3 == 0 ? QString(text.constData(), text.size()) : text);
    }
    for (const SortKey key : {SortKey::Artist, SortKey::Title, SortKey::FileName}) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QList<QString> expected = list;
        // The reference is a stable sort with a case-insensitive QCollator over the same sortKey,
        // which sorted must match line for line.
        std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
            return collator.compare(sortKey(a, key), sortKey(b, key)) < 0;
        });
        EXPECT_EQ(sorted(list, key), expected) << int(key);
    }
    // The reference keeps the first occurrence of each line, in list order.
    QList<QString> firsts;
    for (const QString& line : list)
        if (!firsts.contains(line))
            firsts.append(line);
    EXPECT_EQ(withoutDuplicates(list), firsts);
    // A cancel flag that is already set makes sorted return an empty list rather than a partial
    // order.
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(sorted(list, SortKey::Artist, &cancelled).isEmpty());
}

TEST(ListEditing, ShuffleKeepsEveryEntryOnce) {
    QList<QString> list;
    for (int i = 0; i < 200; ++i)
        list.append(QString::number(i));
    // A fixed seed makes the shuffle repeatable. Sorting both sides shows that each of the 200
    // entries is still there exactly once. A one-entry list comes back unchanged.
    std::mt19937 random(7);
    QList<QString> mixed = shuffled(list, random);
    EXPECT_NE(mixed, list);
    std::sort(mixed.begin(), mixed.end());
    QList<QString> expected = list;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(mixed, expected);
    EXPECT_EQ(shuffled({"one"}, random), QList<QString>{"one"});
}

TEST(ListEditing, DuplicatesAndMissingFiles) {
    const QString a = "/m/a.mp3|A|T|01:00|||";
    // Only exactly equal lines count as duplicates. The last entry differs by one second in its
    // time and stays, and the first of each repeated line keeps its place.
    EXPECT_EQ(withoutDuplicates({a, "/m/b.mp3||||||", a, a, "/m/a.mp3|A|T|01:01|||"}),
              (QList<QString>{a, "/m/b.mp3||||||", "/m/a.mp3|A|T|01:01|||"}));
    EXPECT_EQ(withoutDuplicates({"X", "x"}), (QList<QString>{"X", "x"})); // exact text only

    const QList<QString> list = {"/here.mp3||||||",
                                 "/gone.mp3||||||",
                                 "http://radio.example/live|R||00:00|||",
                                 "/here.mp3",
                                 "/gone.mp3",
                                 "https://radio.example/live|R||00:00|||",
                                 "HTTPS://radio.example/live",
                                 "/music/http://gone.mp3||||||"};
    const auto exists = [](const QString& path) { return path == "/here.mp3"; };
    EXPECT_EQ(missingFileRows(list, exists), (QList<qsizetype>{1, 4, 7}));
}

TEST(ListEditing, DeleteFilesAsksForEachSelectedEntry) {
    QTemporaryDir dir;
    // The desktop's trash of this test: the user's own is not touched.
    const test::EnvGuard dataHome("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    const QString kept = dir.filePath("kept.mp3");
    const QString gone = dir.filePath("gone.mp3");
    const QString bare = dir.filePath("bare.ogg");
    for (const QString& file : {kept, gone, bare})
        test::writeFile(file, "x");
    // A stream address must not be taken for the relative path "http:/..." either.
    QDir(dir.path()).mkpath("http:/radio.example");
    const QString lookalike = dir.filePath("http:/radio.example/live");
    test::writeFile(lookalike, "x");
    const QString previousFolder = QDir::currentPath();
    // With the temporary folder current, a stream address taken as a relative path would reach the
    // lookalike file, which must survive.
    QDir::setCurrent(dir.path());

    TrackList list;
    // The missing file's entry is in the list, and the last entry names the kept file again but is
    // never selected.
    list.setEntries({gone + "|||00:00|||", kept + "|||00:00|||", bare,
                     "http://radio.example/live|R||00:00|||", dir.filePath("missing.mp3|||||"),
                     kept + "|unselected|||||"});
    for (const qsizetype row : {0, 1, 2, 3, 4})
        list.select(row);
    QStringList asked;
    // The first callback gets the whole entry text of each selected row, in row order, streams and
    // missing files included. Refusing the "kept" entry leaves both its file and its row.
    deleteSelectedFiles(list, {[&](const QString& entry) {
                                   asked << entry;
                                   return !entry.startsWith(kept);
                               },
                               [](const QString&) { return false; }});
    EXPECT_EQ(asked, QStringList({gone + "|||00:00|||", kept + "|||00:00|||", bare,
                                  "http://radio.example/live|R||00:00|||",
                                  dir.filePath("missing.mp3|||||")}));
    // Each confirmed row is removed, even the stream and the missing file that have nothing to
    // move.
    EXPECT_EQ(list.entries(), QStringList({kept + "|||00:00|||", kept + "|unselected|||||"}));
    // Out of their places, and in the trash with what it needs to put them back.
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_FALSE(QFile::exists(bare));
    // The trash follows the freedesktop layout: the file goes under Trash/files with a .trashinfo
    // record under Trash/info.
    EXPECT_TRUE(QFile::exists(dir.filePath("data/Trash/files/gone.mp3")));
    EXPECT_TRUE(QFile::exists(dir.filePath("data/Trash/info/bare.ogg.trashinfo")));
    EXPECT_FALSE(QFile::permissions(dir.filePath("data/Trash")) &
                 (QFile::ReadGroup | QFile::ReadOther));
    EXPECT_TRUE(QFile::exists(kept));
    // The lookalike under the current folder is untouched, so the stream address was never read as
    // a path.
    EXPECT_TRUE(QFile::exists(lookalike));
    QDir::setCurrent(previousFolder);
}

TEST(ListEditing, DeleteFilesWithoutATrashAsksAgain) {
    QTemporaryDir dir;
    // No trash can be made under a file.
    test::writeFile(dir.filePath("plain"), "x");
    // The trash would have to go under a plain file, so it cannot be created.
    const test::EnvGuard dataHome("XDG_DATA_HOME", QFile::encodeName(dir.filePath("plain/data")));
    const QString forGood = dir.filePath("for good.mp3");
    const QString stays = dir.filePath("stays.mp3");
    for (const QString& file : {forGood, stays})
        test::writeFile(file, "x");
    TrackList list;
    list.setEntries({forGood, stays});
    list.select(0);
    list.select(1);
    QStringList askedAgain;
    // When trashing fails the second callback is asked, with the bare path rather than the entry,
    // and the file is deleted for good only when it agrees.
    deleteSelectedFiles(list, {[](const QString&) { return true; },
                               [&](const QString& file) {
                                   askedAgain << file;
                                   return file == forGood;
                               }});
    EXPECT_EQ(askedAgain, QStringList({forGood, stays}));
    EXPECT_FALSE(QFile::exists(forGood));
    EXPECT_TRUE(QFile::exists(stays));
    // Only the row of the file actually deleted leaves the list; "stays" keeps its row although
    // the first callback confirmed it.
    EXPECT_EQ(list.entries(), QStringList({stays}));
    // Nothing was put anywhere else in the trash's stead.
    EXPECT_FALSE(QFileInfo::exists("files/stays.mp3"));
}

TEST(ListEditing, DeleteFilesFindsItsEntriesAgainAfterEachQuestion) {
    QTemporaryDir dir;
    const test::EnvGuard dataHome("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    const QString a = dir.filePath("a.mp3");
    const QString b = dir.filePath("b.mp3");
    for (const QString& file : {a, b})
        test::writeFile(file, "x");

    // While the first question shows, the list is sorted the other way and grows.
    TrackList list;
    list.setEntries({a, b, "c"});
    list.select(0);
    list.select(1);
    // The callback rewrites the list mid-question, reversing the order and adding "new". Both
    // files are still found by their text and removed from their new places, while "c" and "new"
    // remain.
    deleteSelectedFiles(list, {[&](const QString& entry) {
                                   if (entry == a)
                                       list.setEntries({"new", "c", b, a});
                                   return true;
                               },
                               [](const QString&) { return false; }});
    EXPECT_EQ(list.entries(), QStringList({"new", "c"}));

    // The list goes while a question shows: the file confirmed goes, nothing more is asked.
    test::writeFile(a, "x");
    test::writeFile(b, "x");
    // The list is held by a unique_ptr so the callback can destroy it while it is being asked.
    auto closing = std::make_unique<TrackList>();
    closing->setEntries({a, b});
    closing->select(0);
    closing->select(1);
    int asked = 0;
    deleteSelectedFiles(*closing, {[&](const QString&) {
                                       ++asked;
                                       closing.reset();
                                       return true;
                                   },
                                   [](const QString&) { return false; }});
    // After the list is gone the confirmed file is still deleted, but no further question is asked
    // and "b" stays.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
}

TEST(ListEditing, DeleteFilesTellsWhatCouldNotBeDeleted) {
    QTemporaryDir dir;
    const test::EnvGuard dataHome("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    // A folder now stands where the file was: it is not thrown away in the file's stead.
    const QString folder = dir.filePath("was a file.mp3");
    QDir(dir.path()).mkpath("was a file.mp3/inside");
    const QString file = dir.filePath("file.mp3");
    test::writeFile(file, "x");
    TrackList list;
    list.setEntries({folder + "|||00:00|||", file});
    list.select(0);
    list.select(1);
    // The returned list names each path that could not be deleted. The folder now standing where a
    // file was is kept with its contents, and its row stays while the real file's row goes.
    const QStringList failed = deleteSelectedFiles(
        list, {[](const QString&) { return true; }, [](const QString&) { return true; }});
    EXPECT_EQ(failed, QStringList({folder}));
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(list.entries(), QStringList({folder + "|||00:00|||"}));
}

} // namespace
