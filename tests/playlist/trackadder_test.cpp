/*
 * Checks TrackAdder, which takes files, folders and playlist lines and appends track entries for
 * them to a TrackList in the background. Each test builds files in a temporary folder, starts a
 * request with add or addLines, and runs the event loop until finished, since entries reach the
 * list in batches through that loop. Results are compared with entries built file by file with
 * ReadTags_Open, so the tests check order, skipping and refusals rather than tag reading. Other
 * tests queue requests, destroy the list or the adder mid-work, and count the process's threads to
 * see the background work end.
 */
#include "fixtures.h"
#include "playlist/filetags.h"
#include "playlist/trackadder.h"
#include "playlist/tracklist.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qor;

namespace {

// The threads of this process, as the kernel lists them.
qsizetype threadCount() {
    // Each thread is a subfolder of /proc/self/task, so this count works only on Linux.
    return QDir(QStringLiteral("/proc/self/task"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}

// Runs the event loop until done() holds or the time is up; what done() says then.
bool waitFor(const std::function<bool()>& done, int ms = test::deadline(10000)) {
    // Each round processes events for at most 10 ms, so queued batches and signals are delivered
    // between checks.
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Builds an MP3 that varies with index: an ID3v2.3 tag with a title and one of seven artists, then
// 20 to 59 audio frames. Their bit-rate index (5 to 13) and mode (0 to 3) vary too.
QByteArray mp3Bytes(int index) {
    using namespace fixtures;
    // Text frames start with encoding byte 0, which ID3v2 uses for Latin-1.
    const auto latin1 = [](std::string_view id, const std::string& chars) {
        return id3v2Frame(3, id, Bytes{0} + text(chars));
    };
    FrameFields fields;
    fields.bitRateID = 5 + index % 9;
    fields.mode = index % 4;
    // Every fifth file has a big tag, so that its reads end after those of the files behind it.
    const Bytes bytes = id3v2TextTag(3, 0,
                                     latin1("TIT2", "Title " + std::to_string(index)) +
                                         latin1("TPE1", "Artist " + std::to_string(index % 7)),
                                     index % 5 == 0 ? 300000 : 16) +
                        frames(fields, 20 + index % 40);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

class TrackAdderTest : public ::testing::Test {
protected:
    // Writes the file below the temporary folder, making its parent folders first; by default its
    // bytes are text, not audio.
    QString make(const QString& name, const QByteArray& bytes = "not really audio") {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        test::writeFile(path, bytes);
        return path;
    }
    void addAndWait(const QStringList& paths) {
        // The spy exists before add is called, so a finished signal sent during the request is not
        // missed; a wait over 10 s fails the test.
        QSignalSpy finished(&adder, &TrackAdder::finished);
        adder.add(&list, paths);
        ASSERT_TRUE(finished.wait(10000));
    }
    // The expected entries: what the adder should append for these files, read one at a time in
    // the given order.
    static QStringList builtOneByOne(const QStringList& files) {
        QStringList entries;
        for (const QString& file : files)
            entries << ReadTags_Open(file);
        return entries;
    }

    // Folders of small MP3 files with a few that are cut short, empty or no audio at all, and
    // other files beside them; the folders in the order given.
    QStringList makeCollection(int folders, int filesEach) {
        QStringList made;
        int index = 0;
        for (int f = 0; f < folders; ++f) {
            const QString folder = QString::asprintf("collection/Artist %d/Album", f);
            for (int i = 0; i < filesEach; ++i, ++index) {
                // Names count down, so with 70 files the first one made is "70 Track.mp3".
                // Creation order is thus the reverse of name order, and the adder's order must
                // come from sorting.
                const QString name = folder + QString::asprintf("/%02d Track.mp3", filesEach - i);
                // Files whose index % 11 is 3, 6 or 8 hold no readable audio: a cut tag, nothing,
                // or plain text.
                switch (index % 11) {
                case 3:
                    make(name, mp3Bytes(index).left(40)); // the tag's header and no more
                    break;
                case 6:
                    make(name, {});
                    break;
                case 8:
                    make(name); // not audio
                    break;
                default:
                    make(name, mp3Bytes(index));
                }
            }
            make(folder + "/cover.jpg");
            // bonus.wav has an audio name but text content, so it is listed with the folder's
            // files.
            make(folder + "/bonus.wav");
            made << dir.filePath(folder);
        }
        return made;
    }

    // Members are destroyed in reverse order: the adder first, then the list it fills, then the
    // files.
    QTemporaryDir dir;
    TrackList list;
    TrackAdder adder;
};

TEST_F(TrackAdderTest, FolderByKindThenNameWithoutSubfolders) {
    for (const char* name : {"b.mp3", "A.MP3", "c.wav", "d.ogg", "e.mid", "f.wma", "notes.txt",
                             "sub/x.mp3", ".hidden.mp3"})
        make(name);
    // Files sort by kind first (MP3, then WAV, WMA, OGG and MID), then by name in any case, so
    // A.MP3 comes before b.mp3. The text file, the subfolder's file and the hidden file are left
    // out.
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
    // The list already holds a by its full entry, and also a bare "a.mp3" line.
    list.setEntries({a + "|Artist|Title|01:00|||", "a.mp3"});
    // Here a is held already, c.txt is no audio kind and b comes twice. Only one b entry and an
    // entry for the missing file are expected.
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
    // The folder scan finds a|b.wav, and the next two paths are refused as given. The folder named
    // x|y is refused whole, so inside.wav is never read.
    addAndWait({dir.filePath("album"), broken, returned, folder});
    QSignalSpy finished(&adder, &TrackAdder::finished);
    // good, already in the list, is appended again from these lines, while listed is refused.
    adder.addLines(&list, {{{}, listed}, {{}, good}}); // a playlist's lines
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(list.entries(), QStringList({ReadTags_Open(good), ReadTags_Open(good)}));
    ASSERT_EQ(refused.size(), 2); // one message a request
    // Refused paths come in request order, with the one found inside the folder first.
    EXPECT_EQ(refused[0][0].toStringList(), QStringList({piped, broken, returned, folder}));
    EXPECT_EQ(refused[1][0].toStringList(), QStringList{listed});
}

TEST_F(TrackAdderTest, FolderWithoutAudioIsReported) {
    make("empty/readme.txt");
    QSignalSpy nothing(&adder, &TrackAdder::nothingFound);
    // nothingFound names the folder that held no audio file, and nothing is appended.
    addAndWait({dir.filePath("empty")});
    ASSERT_EQ(nothing.size(), 1);
    EXPECT_EQ(nothing[0][0].toString(), dir.filePath("empty"));
    EXPECT_EQ(list.size(), 0);
}

TEST_F(TrackAdderTest, ManyFilesArriveInOrderedBatches) {
    QStringList files;
    // Zero-padded names make creation order equal name order, so files is also the expected order.
    for (int i = 0; i < 5000; ++i)
        files << make(QString::asprintf("many/%05d.wav", i), {});
    int batches = 0;
    // Each rowsInserted is one batch; more than one shows the 5000 entries did not arrive at once.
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
    // Three requests queue up, and the first one's list is destroyed while the adder is busy. The
    // other two must still run in order and finish.
    adder.add(doomed.get(), {a});
    adder.add(&list, {a});
    adder.add(&list, {b, a});
    doomed.reset();
    EXPECT_TRUE(adder.isBusy());
    while (finished.size() < 2)
        ASSERT_TRUE(finished.wait(10000));
    // The third request adds only b, because a was appended by the second request, which ran
    // first.
    EXPECT_EQ(list.entries(), builtOneByOne({a, b}));
    EXPECT_FALSE(adder.isBusy());
}

TEST_F(TrackAdderTest, ReadsAtOnceAndKeepsTheFoldersOrder) {
    const QStringList folders = makeCollection(6, 70);
    // A file the list holds already is skipped, and so is a folder given twice.
    const QString held = dir.filePath("collection/Artist 2/Album/35 Track.mp3");
    list.setEntries({"http://radio|Radio||00:00|||", held + "|Artist|Title|01:00|||"});
    QStringList expected = list.entries();
    QStringList files;
    for (const QString& folder : folders)
        for (const QString& file : TrackAdder::audioFilesIn(folder))
            if (file != held)
                files << file;
    expected += builtOneByOne(files);
    // folders[1] is given a second time at the end; its files must not appear twice.
    addAndWait(folders + QStringList{folders[1]});
    EXPECT_EQ(list.entries(), expected);
    // What the collection must hold for the test to mean anything: entries with their audio
    // header read (a bit rate) and entries of files that could not be read as audio.
    const auto timed = std::count_if(expected.begin(), expected.end(), [](const QString& entry) {
        return !entry.section(u'|', 4, 4).isEmpty(); // a bit rate
    });
    // Of the 420 MP3 files, 38 each have index % 11 of 3, 6 or 8, which leaves 306 with audio, the
    // held file among them. The bounds expect about that many with a bit rate and at least 60
    // entries without one.
    EXPECT_GT(timed, 300);
    EXPECT_LT(timed, expected.size() - 60);
}

TEST_F(TrackAdderTest, CancelledMidImportLeavesNoThreadBehind) {
    for (int i = 0; i < 8000; ++i)
        make(QString::asprintf("many/%05d.mp3", i), i % 50 == 0 ? mp3Bytes(i) : QByteArray());
    // Taken after the files exist and before any adder is made, this is the count the threads must
    // return to.
    const qsizetype threadsBefore = threadCount();
    enum class Cancel { DestroyTheAdder, RemoveTheList };
    for (const Cancel cancel : {Cancel::DestroyTheAdder, Cancel::RemoveTheList}) {
        SCOPED_TRACE(cancel == Cancel::DestroyTheAdder ? "adder destroyed" : "list removed");
        auto target = std::make_unique<TrackList>();
        auto early = std::make_unique<TrackAdder>();
        early->add(target.get(), {dir.filePath("many")});
        // The import must be caught after its first batch but before it ends, hence the busy check
        // that follows.
        ASSERT_TRUE(waitFor([&] { return target->size() > 0; }));
        ASSERT_TRUE(early->isBusy()) << "the import ended before its first batch was seen";
        if (cancel == Cancel::DestroyTheAdder) {
            const qsizetype arrived = target->size();
            // Destroying the adder must drop its pending batches: after the event loop runs again,
            // the list has no more entries than before.
            early.reset();
            QCoreApplication::processEvents();
            EXPECT_EQ(target->size(), arrived);
        } else {
            // With its list gone, the adder must stop on its own before it is destroyed.
            target.reset();
            EXPECT_TRUE(waitFor([&] { return !early->isBusy(); }));
            early.reset();
        }
        // Threads may take a while to exit, so the count is polled until it is back at the
        // baseline.
        EXPECT_TRUE(waitFor([&] { return threadCount() <= threadsBefore; }))
            << threadCount() << " threads, " << threadsBefore << " before";
    }
}

TEST_F(TrackAdderTest, DestroyedWhileWorking) {
    for (int i = 0; i < 2000; ++i)
        make(QString::asprintf("many/%05d.mp3", i));
    {
        TrackAdder early;
        // The adder is destroyed at the end of this scope, right after add and before the event
        // loop has run once.
        early.add(&list, {dir.filePath("many")});
    }
    // Batches are appended by the event loop, which did not run: nothing arrives later either.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.size(), 0);
}

} // namespace
