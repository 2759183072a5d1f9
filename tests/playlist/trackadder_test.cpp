#include "playlist/filetags.h"
#include "playlist/trackadder.h"
#include "playlist/tracklist.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class TrackAdderTest : public ::testing::Test {
protected:
    QString make(const QString& name, const QByteArray& bytes = "not really audio") {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        test::writeFile(path, bytes);
        return path;
    }
    void addAndWait(const QStringList& paths) {
        QSignalSpy finished(&adder, &TrackAdder::finished);
        adder.add(&list, paths);
        ASSERT_TRUE(finished.wait(10000));
    }
    static QStringList builtOneByOne(const QStringList& files) {
        QStringList entries;
        for (const QString& file : files)
            entries << ReadTags_Open(file);
        return entries;
    }

    QTemporaryDir dir;
    TrackList list;
    TrackAdder adder;
};

TEST_F(TrackAdderTest, FolderByKindThenNameWithoutSubfolders) {
    for (const char* name : {"b.mp3", "A.MP3", "c.wav", "d.ogg", "e.mid", "f.wma", "notes.txt",
                             "sub/x.mp3", ".hidden.mp3"})
        make(name);
    const QStringList expected = {dir.filePath("A.MP3"), dir.filePath("b.mp3"),
                                  dir.filePath("c.wav"), dir.filePath("f.wma"),
                                  dir.filePath("d.ogg"), dir.filePath("e.mid")};
    EXPECT_EQ(TrackAdder::audioFilesIn(dir.path()), expected);

    addAndWait({dir.path()});
    EXPECT_EQ(list.entries(), builtOneByOne(expected));
}

TEST_F(TrackAdderTest, SkipsListedFilesAndOtherKinds) {
    const QString a = make("a.mp3");
    const QString b = make("b.wav");
    const QString text = make("c.txt");
    list.setEntries({a + "|Artist|Title|01:00|||", "a.mp3"});
    addAndWait({a, text, b, b, dir.filePath("missing.ogg")});
    EXPECT_EQ(list.entries(), QStringList({a + "|Artist|Title|01:00|||", "a.mp3", ReadTags_Open(b),
                                           dir.filePath("missing.ogg||||||")}));
}

TEST_F(TrackAdderTest, PathsAnEntryCannotHoldAreRefused) {
    const QString good = make("album/good.wav");
    const QString piped = make("album/a|b.wav");
    const QString broken = make("c\nd.mp3");
    const QString returned = make("e\rf.ogg");
    const QString folder = dir.filePath("x|y");
    make("x|y/inside.wav");
    const QString listed = make("listed|.mp3");
    QSignalSpy refused(&adder, &TrackAdder::pathsRefused);
    addAndWait({dir.filePath("album"), broken, returned, folder});
    QSignalSpy finished(&adder, &TrackAdder::finished);
    adder.addLines(&list, {{{}, listed}, {{}, good}}); // a playlist's lines
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(list.entries(), QStringList({ReadTags_Open(good), ReadTags_Open(good)}));
    ASSERT_EQ(refused.size(), 2); // one message a request
    EXPECT_EQ(refused[0][0].toStringList(), QStringList({piped, broken, returned, folder}));
    EXPECT_EQ(refused[1][0].toStringList(), QStringList{listed});
}

TEST_F(TrackAdderTest, FolderWithoutAudioIsReported) {
    make("empty/readme.txt");
    QSignalSpy nothing(&adder, &TrackAdder::nothingFound);
    addAndWait({dir.filePath("empty")});
    ASSERT_EQ(nothing.size(), 1);
    EXPECT_EQ(nothing[0][0].toString(), dir.filePath("empty"));
    EXPECT_EQ(list.size(), 0);
}

TEST_F(TrackAdderTest, ManyFilesArriveInOrderedBatches) {
    QStringList files;
    for (int i = 0; i < 5000; ++i)
        files << make(QString::asprintf("many/%05d.wav", i), {});
    int batches = 0;
    QObject::connect(&list, &TrackList::rowsInserted, [&] { ++batches; });
    addAndWait({dir.filePath("many")});
    EXPECT_GT(batches, 1);
    EXPECT_EQ(list.entries(), builtOneByOne(files));
}

TEST_F(TrackAdderTest, RequestsRunInTurnAndSurviveTheirList) {
    const QString a = make("a.mp3");
    const QString b = make("b.mp3");
    auto doomed = std::make_unique<TrackList>();
    QSignalSpy finished(&adder, &TrackAdder::finished);
    adder.add(doomed.get(), {a});
    adder.add(&list, {a});
    adder.add(&list, {b, a});
    doomed.reset();
    EXPECT_TRUE(adder.isBusy());
    while (finished.size() < 2)
        ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(list.entries(), builtOneByOne({a, b}));
    EXPECT_FALSE(adder.isBusy());
}

TEST_F(TrackAdderTest, DestroyedWhileWorking) {
    for (int i = 0; i < 2000; ++i)
        make(QString::asprintf("many/%05d.mp3", i));
    {
        TrackAdder early;
        early.add(&list, {dir.filePath("many")});
    }
    // Batches are appended by the event loop, which did not run: nothing arrives later either.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.size(), 0);
}

} // namespace
