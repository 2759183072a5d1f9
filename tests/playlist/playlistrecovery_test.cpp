// The copy of the lists kept while the player runs, against real files in a temporary program
// folder. A run that ends without finish() is a run that was killed.

#include "core/config.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistrecovery.h"
#include "playlist/playlisttabs.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qor;

namespace {

// Builds an entry of pipe-separated fields with a path made from the name and a length of 03:00,
// so each name gives a distinct entry.
QString entryOf(const QString& name) {
    return "/music/" + name + ".mp3|" + name + "||03:00|||";
}

class PlaylistRecoveryTest : public ::testing::Test {
protected:
    // A start of the player as far as the lists go.
    struct Run {
        PlaylistTabs tabs;
        // Members are built in declaration order, so tabs exists before recovery is given it;
        // swapping the two lines would hand recovery a tab set not yet built.
        PlaylistRecovery recovery{tabs};
        bool recovered = false;
        // restore reads the saved lists first. begin may then replace them with the copy left by a
        // run that never called finish, and says whether it did.
        Run() {
            tabs.restore();
            recovered = recovery.begin();
        }
        // Waits for the copy of the last change to be on disk.
        bool written() {
            QSignalSpy spy(&recovery, &PlaylistRecovery::written);
            // The spy is set before the wait. The last emission's first argument tells whether
            // that write succeeded, and no write within ten seconds counts as a failure.
            return spy.wait(10000) && spy.last().at(0).toBool();
        }
        void closeCleanly() {
            // flush puts the pending copy on disk before the lists are saved; finish gets true
            // only when saveAtExit named no list it failed to save.
            recovery.flush();
            recovery.finish(tabs.saveAtExit(-1).isEmpty());
        }
        QStringList state() const {
            // Captions, entries and the active index as strings, so two runs compare with one
            // assertion.
            QStringList all;
            for (int i = 0; i < tabs.count(); ++i)
                all << tabs.caption(i) + ": " + tabs.list(i)->entries().join(", ");
            all << "active " + QString::number(tabs.activeIndex());
            return all;
        }
    };

    QString recoveryFile(const QString& name) const { return home.file("Pls/.recovery/" + name); }

    test::TempHome home;
};

TEST_F(PlaylistRecoveryTest, AKilledRunComesBackWithItsEditsAndSaysSo) {
    QStringList edited;
    {
        Run first;
        EXPECT_FALSE(first.recovered);
        // The running marker is on disk as soon as begin has run, before any change.
        EXPECT_TRUE(QFile::exists(recoveryFile("running")));
        first.tabs.list(0)->append({entryOf("a"), entryOf("b")});
        ASSERT_TRUE(first.written());
        first.tabs.createTab("Рок");
        first.tabs.list(1)->append({entryOf("c")});
        first.tabs.list(0)->remove({0});
        ASSERT_TRUE(first.written());
        first.tabs.setActiveIndex(0);
        ASSERT_TRUE(first.written());
        edited = first.state();
    } // killed: no finish, the saved lists are those of the start

    // The first run never saved, so the second can only find the edits in the copy.
    ASSERT_FALSE(QFile::exists(home.file("Pls/Default.qorp")));
    Run second;
    EXPECT_TRUE(second.recovered);
    EXPECT_EQ(second.state(), edited);
    // The recovered caption is written back to the settings as well.
    EXPECT_EQ(config().readString(u"Playlists", u"Pls2", {}), "Рок");

    second.closeCleanly();
    // A clean close removes the whole recovery folder, so the next start has nothing to recover.
    EXPECT_FALSE(QDir(home.file("Pls/.recovery")).exists());
    EXPECT_EQ(playlistfile::load(home.file("Pls/Default.qorp")), QList<QString>{entryOf("b")});
    Run third;
    // The third run gets the same state from the saved files and settings alone.
    EXPECT_FALSE(third.recovered);
    EXPECT_EQ(third.state(), edited);
}

TEST_F(PlaylistRecoveryTest, ListsThatCouldNotBeSavedAtExitAreRecoveredNextTime) {
    {
        Run first;
        first.tabs.list(0)->append({entryOf("a")});
        first.recovery.flush();
        // false says the save at exit failed, so the copy stays and is taken at the next start.
        first.recovery.finish(false);
    }
    Run second;
    EXPECT_TRUE(second.recovered);
    EXPECT_EQ(second.tabs.list(0)->entries(), QList<QString>{entryOf("a")});
}

TEST_F(PlaylistRecoveryTest, AnEndBetweenTheSaveAtExitAndItsCleanUpKeepsTheSavedLists) {
    {
        Run first;
        first.tabs.list(0)->append({entryOf("a")});
        ASSERT_TRUE(first.written());
        first.tabs.list(0)->append({entryOf("b")}); // its copy would wait for the interval
        first.recovery.flush();
        // The lists are saved here, so the files already hold both entries; the second run must
        // show both, whichever source it reads.
        ASSERT_TRUE(first.tabs.saveAtExit(-1).isEmpty());
    } // killed before finish()
    Run second;
    EXPECT_EQ(second.tabs.list(0)->entries(), (QList<QString>{entryOf("a"), entryOf("b")}));
}

TEST_F(PlaylistRecoveryTest, AListSavedAtACloseThatCouldNotSaveAnotherIsTakenFromItsFile) {
    {
        Run first;
        first.tabs.createTab("Two");
        first.tabs.list(1)->append({entryOf("x")});
        first.tabs.list(0)->append({entryOf("a")});
        ASSERT_TRUE(first.written());
        // From here on no copy can be written (folders take the names it would use), nor
        // Two's own file: as on a disk that is full for all but the smallest list.
        for (int n = 1; n < 20; ++n)
            QDir().mkpath(recoveryFile(QString::number(n) + ".qorp"));
        // Two's file is replaced by a folder of that name, so saving Two fails while Default still
        // saves.
        QFile::remove(home.file("Pls/Two.qorp"));
        QDir().mkpath(home.file("Pls/Two.qorp"));
        first.tabs.list(0)->append({entryOf("b")});
        first.recovery.flush();
        const QStringList unsaved = first.tabs.saveAtExit(-1);
        ASSERT_EQ(unsaved, QStringList{"Two"});
        first.recovery.finish(false);
    }
    // The folder goes before the second run so it does not stand in the way of Two's file.
    QDir(home.file("Pls/Two.qorp")).removeRecursively();
    Run second;
    EXPECT_TRUE(second.recovered);
    // The last copy on disk holds only "a" for Default, so "b" can come only from the file saved
    // at exit. Two's entry was never saved to its file and comes from the copy.
    EXPECT_EQ(second.tabs.list(0)->entries(), (QList<QString>{entryOf("a"), entryOf("b")}));
    EXPECT_EQ(second.tabs.list(1)->entries(), QList<QString>{entryOf("x")});
}

TEST_F(PlaylistRecoveryTest, WritesAtMostEveryTwoSecondsAndNoChangeWaitsLonger) {
    Run run;
    QElapsedTimer clock;
    clock.start();
    run.tabs.list(0)->append({entryOf("a")});
    ASSERT_TRUE(run.written());
    const qint64 first = clock.elapsed();
    EXPECT_LT(first, PlaylistRecovery::kIntervalMs)
        << "the first change after a quiet spell is written at once";

    // Two changes right after a write are gathered into one later write. That write must come at
    // least an interval after the start, with three seconds of slack past the interval allowed.
    run.tabs.list(0)->append({entryOf("b")});
    run.tabs.list(0)->append({entryOf("c")});
    QSignalSpy writes(&run.recovery, &PlaylistRecovery::written);
    ASSERT_TRUE(writes.wait(10000));
    const qint64 second = clock.elapsed();
    // The first write started after the first change, the second one an interval later.
    EXPECT_GE(second, PlaylistRecovery::kIntervalMs);
    EXPECT_LT(second - first, PlaylistRecovery::kIntervalMs + 3000);
    // The index in tabs.ini names the first tab's copy, which must hold all three entries, so b
    // and c went out in one write.
    const auto index = PlaylistRecovery::parseIndex(test::readFile(recoveryFile("tabs.ini")));
    ASSERT_TRUE(index);
    EXPECT_EQ(playlistfile::load(recoveryFile(index->tabs[0].file))->size(), 3);
    // Only the current copy's lists are kept.
    EXPECT_EQ(QDir(home.file("Pls/.recovery")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{index->tabs[0].file, "running", "tabs.ini"}));
}

TEST_F(PlaylistRecoveryTest, NothingIsKeptWhenTheUserKeepsNoLists) {
    {
        Run first;
        first.tabs.list(0)->append({entryOf("a")});
        ASSERT_TRUE(first.written());
    }
    // With lists not kept, the second run must neither recover the first run's copy nor write
    // copies of its own.
    config().writeBool(u"Playlist", u"SavePlaylist", false);
    Run second;
    EXPECT_FALSE(second.recovered);
    EXPECT_EQ(second.tabs.list(0)->size(), 0);
    second.tabs.list(0)->append({entryOf("b")});
    // A quarter interval is enough for such a write to show up, since a change after a quiet spell
    // goes out at once.
    QTest::qWait(PlaylistRecovery::kIntervalMs / 4);
    EXPECT_EQ(QDir(home.file("Pls/.recovery")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"running"});
}

TEST_F(PlaylistRecoveryTest, ADamagedCopyLeavesTheSavedListsAlone) {
    test::writeFile(home.file("Pls/Default.qorp"), entryOf("saved").toUtf8() + "\r\n");
    {
        Run first;
        first.tabs.list(0)->append({entryOf("a")});
        ASSERT_TRUE(first.written());
    }
    const auto index = PlaylistRecovery::parseIndex(test::readFile(recoveryFile("tabs.ini")));
    ASSERT_TRUE(index);
    // With the list's copy gone the index points at nothing, and the whole copy is refused rather
    // than partly taken.
    QFile::remove(recoveryFile(index->tabs[0].file));
    Run second;
    EXPECT_FALSE(second.recovered);
    EXPECT_EQ(second.tabs.list(0)->entries(), QList<QString>{entryOf("saved")});
}

TEST(PlaylistRecoveryIndex, ReadsWhatItWroteAndRefusesWhatItCouldNotHaveWritten) {
    // The second caption holds characters with a meaning in INI syntax; they must come back
    // exactly as written.
    const PlaylistRecovery::Index index{{{"Default", 0, "1.qorp"}, {"Рок = ; [x]", 12, "7.qorp"}},
                                        1};
    const auto back = PlaylistRecovery::parseIndex(PlaylistRecovery::encodeIndex(index));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->tabs.size(), 2);
    EXPECT_EQ(back->tabs[1].caption, "Рок = ; [x]");
    EXPECT_EQ(back->tabs[1].topIndex, 12);
    EXPECT_EQ(back->tabs[1].file, "7.qorp");
    EXPECT_EQ(back->active, 1);

    const QByteArray head = "[Recovery]\nCount=1\nCaption1=Default\n";
    // Only the first text is taken, though its values are out of range. Refused are an empty text,
    // no tabs, an absurd count, a file outside the folder, an absolute file, one not ending in
    // .qorp, captions that are path parts, and a count larger than the tabs given.
    const struct {
        QByteArray text;
        bool taken;
    } cases[] = {
        {head + "File1=1.qorp\nActive=5\nTopIndex1=-3\n", true},
        {"", false},
        {"[Recovery]\nCount=0\n", false},
        {"[Recovery]\nCount=99999999\nCaption1=x\nFile1=1.qorp\n", false},
        {head + "File1=../Default.qorp\n", false},
        {head + "File1=/etc/passwd\n", false},
        {head + "File1=1.txt\n", false},
        {"[Recovery]\nCount=1\nCaption1=../../x\nFile1=1.qorp\n", false},
        {"[Recovery]\nCount=1\nCaption1=..\nFile1=1.qorp\n", false},
        {"[Recovery]\nCount=2\nCaption1=a\nFile1=1.qorp\n", false},
    };
    for (const auto& [text, taken] : cases) {
        const auto parsed = PlaylistRecovery::parseIndex(text);
        EXPECT_EQ(parsed.has_value(), taken) << text.constData();
        // Only the first case gets here: Active=5 with one tab and TopIndex1=-3 both come back as
        // 0.
        if (parsed) {
            EXPECT_EQ(parsed->active, 0);
            EXPECT_EQ(parsed->tabs[0].topIndex, 0);
        }
    }
}

} // namespace
