#include "playlist/filedeletion.h"
#include "playlist/listediting.h"
#include "playlist/tracklist.h"
#include "testsupport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::listediting;

namespace {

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
    EXPECT_EQ(sorted(list, SortKey::Title), (QList<QString>{list[2], list[0], list[1]}));
    EXPECT_TRUE(sorted({}, SortKey::Artist).isEmpty());
}

TEST(ListEditing, ShuffleKeepsEveryEntryOnce) {
    QList<QString> list;
    for (int i = 0; i < 200; ++i)
        list.append(QString::number(i));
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
    QDir::setCurrent(dir.path());

    TrackList list;
    list.setEntries({gone + "|||00:00|||", kept + "|||00:00|||", bare,
                     "http://radio.example/live|R||00:00|||", dir.filePath("missing.mp3|||||"),
                     kept + "|unselected|||||"});
    for (const qsizetype row : {0, 1, 2, 3, 4})
        list.select(row);
    QStringList asked;
    deleteSelectedFiles(list, [&](const QString& entry) {
        asked << entry;
        return !entry.startsWith(kept);
    });
    EXPECT_EQ(asked, QStringList({gone + "|||00:00|||", kept + "|||00:00|||", bare,
                                  "http://radio.example/live|R||00:00|||",
                                  dir.filePath("missing.mp3|||||")}));
    EXPECT_EQ(list.entries(), QStringList({kept + "|||00:00|||", kept + "|unselected|||||"}));
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_FALSE(QFile::exists(bare));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFile::exists(lookalike));
    QDir::setCurrent(previousFolder);
}

} // namespace
