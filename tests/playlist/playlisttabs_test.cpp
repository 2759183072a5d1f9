// The tab set against real files in a temporary program folder.

#include "core/config.h"
#include "core/language.h"
#include "playlist/playlistmessages.h"
#include "playlist/playlisttabs.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// home is declared before tabs, so the temporary folder exists while tabs is built and outlives
// it.
class PlaylistTabsTest : public ::testing::Test {
protected:
    // A tab's file is named after its caption: "One" is Pls/One.qorp.
    QString plsFile(const QString& caption) const { return home.file("Pls/" + caption + ".qorp"); }
    void writePls(const QString& caption, const QByteArray& text) {
        test::writeFile(plsFile(caption), text);
    }
    // The "Playlists" settings as key=value lines, in file order.
    QStringList playlistsSection() const {
        QStringList lines;
        // The settings are read once, and each key of the section is looked up in them, keeping
        // the file's order.
        const IniFile settings = config();
        for (const QString& key : settings.readSection(u"Playlists"))
            lines << key + "=" + settings.readString(u"Playlists", key, {});
        return lines;
    }
    void setSettings(const QList<std::pair<QString, QString>>& values) {
        IniFile settings = config();
        for (const auto& [key, value] : values)
            settings.writeString(u"Playlists", key, value);
    }
    QStringList captions() const {
        QStringList all;
        for (int i = 0; i < tabs.count(); ++i)
            all << tabs.caption(i);
        return all;
    }
    void waitForAdder() {
        // The spy is set before the busy check, so an end of work between the check and the wait
        // is not missed; an idle adder skips the wait.
        QSignalSpy finished(&tabs.adder(), &TrackAdder::finished);
        if (tabs.adder().isBusy()) {
            ASSERT_TRUE(finished.wait(10000));
        }
    }

    test::TempHome home;
    PlaylistTabs tabs;
};

TEST_F(PlaylistTabsTest, FirstStartHasOneEmptyDefaultTab) {
    tabs.restore();
    EXPECT_EQ(captions(), QStringList{"Default"});
    EXPECT_EQ(tabs.list(0)->size(), 0);
    EXPECT_EQ(tabs.activeIndex(), 0);
}

TEST_F(PlaylistTabsTest, RestoreSkipsMissingFilesAndCloseRewritesTheKeys) {
    writePls("One", "a\r\nb\r\n");
    // Three tabs are named in the settings, but Two has no file.
    writePls("Three", "c\r\n");
    setSettings({{"PlsCount", "3"},
                 {"Pls1", "One"},
                 {"Pls2", "Two"},
                 {"Pls3", "Three"},
                 {"TopIndex1", "1"},
                 {"TopIndex3", "7"},
                 {"PlsActive", "1"}});
    // restore drops Two, and Three's top index (7) moves with it to position 1.
    tabs.restore();
    EXPECT_EQ(captions(), QStringList({"One", "Three"}));
    EXPECT_EQ(tabs.list(0)->entries(), QStringList({"a", "b"}));
    EXPECT_EQ(tabs.topIndex(0), 1);
    EXPECT_EQ(tabs.topIndex(1), 7);
    EXPECT_EQ(tabs.activeIndex(), 1);

    // closeActive gets the playing tab's index and returns where that tab is afterwards.
    EXPECT_EQ(tabs.closeActive(1), -1); // the playing tab went
    EXPECT_EQ(captions(), QStringList{"One"});
    // The keys are written again from the one tab left, so Pls2, Pls3 and the top indexes are
    // gone.
    EXPECT_EQ(playlistsSection(),
              QStringList({"PlsActive=0", "PlsCount=1", "PlsCur=-1", "Pls1=One"}));
    // Closing a tab leaves its file on disk.
    EXPECT_TRUE(QFile::exists(plsFile("Three")));
}

TEST_F(PlaylistTabsTest, ClosingTheFirstOfThreeMovesTheSecondIntoIt) {
    writePls("A", "a\r\n");
    writePls("B", "b\r\n");
    writePls("C", "c\r\n");
    setSettings({{"PlsCount", "3"}, {"Pls1", "A"}, {"Pls2", "B"}, {"Pls3", "C"}});
    tabs.restore();
    // Tab A, the active one, goes, so the playing index 2 becomes 1.
    EXPECT_EQ(tabs.closeActive(2), 1); // still the tab of C
    EXPECT_EQ(captions(), QStringList({"B", "C"}));
    EXPECT_EQ(tabs.list(0)->entries(), QStringList{"b"});
    EXPECT_EQ(tabs.list(1)->entries(), QStringList{"c"});
    EXPECT_TRUE(QFile::exists(plsFile("A")));
}

TEST_F(PlaylistTabsTest, DeletingTheFirstOfTwoKeepsTheSecondsFile) {
    writePls("A", "a\r\n");
    writePls("B", "b\r\n");
    setSettings({{"PlsCount", "2"}, {"Pls1", "A"}, {"Pls2", "B"}});
    tabs.restore();
    // Unlike closeActive, deleteActive removes the tab's file too.
    EXPECT_EQ(tabs.deleteActive(-1), -1);
    EXPECT_EQ(captions(), QStringList{"B"});
    EXPECT_EQ(tabs.list(0)->entries(), QStringList{"b"});
    EXPECT_FALSE(QFile::exists(plsFile("A")));
    EXPECT_TRUE(QFile::exists(plsFile("B")));
}

TEST_F(PlaylistTabsTest, NewAndRename) {
    tabs.restore();
    // A new playlist gets an empty file at once and becomes the active tab.
    EXPECT_TRUE(tabs.newPlaylist("Rock"));
    EXPECT_EQ(tabs.activeIndex(), 1);
    EXPECT_TRUE(QFile::exists(plsFile("Rock")));
    EXPECT_EQ(test::readFile(plsFile("Rock")), QByteArray());
    // Refused: a caption already in use, an empty one, the two dot names and one with a slash.
    for (const char* refused : {"Rock", "Default", "", ".", "..", "a/b"})
        EXPECT_FALSE(tabs.newPlaylist(refused)) << refused;
    EXPECT_TRUE(tabs.newPlaylist("rock")); // names differ by case on this system
    // The Pls keys follow tab order.
    EXPECT_EQ(playlistsSection().filter("Pls"),
              QStringList({"PlsCount=3", "Pls1=Default", "Pls2=Rock", "Pls3=rock"}));

    tabs.setActiveIndex(1);
    tabs.list(1)->setEntries({"x"});
    EXPECT_EQ(tabs.rename("Default"), PlaylistTabs::RenameResult::NameTaken);
    EXPECT_EQ(tabs.rename("Rock"), PlaylistTabs::RenameResult::FileNotMoved); // its own name
    EXPECT_EQ(tabs.rename("Jazz"), PlaylistTabs::RenameResult::Renamed);
    EXPECT_EQ(captions(), QStringList({"Default", "Jazz", "rock"}));
    EXPECT_TRUE(QFile::exists(plsFile("Jazz")));
    EXPECT_FALSE(QFile::exists(plsFile("Rock")));
    EXPECT_TRUE(playlistsSection().contains("Pls2=Jazz"));

    // With its file gone the tab cannot be renamed and keeps its caption.
    QFile::remove(plsFile("Jazz"));
    EXPECT_EQ(tabs.rename("Blues"), PlaylistTabs::RenameResult::FileNotMoved);
    EXPECT_EQ(tabs.caption(1), "Jazz");
}

TEST_F(PlaylistTabsTest, CaptionsWithBlanksAtTheirEndsComeBackAtRestart) {
    tabs.restore();
    // As typed, and as the tab keeps them.
    ASSERT_TRUE(tabs.newPlaylist(" Rock "));
    EXPECT_FALSE(tabs.newPlaylist("Rock\t")); // the same caption once trimmed
    // Blanks alone trim to an empty caption, which is refused.
    EXPECT_FALSE(tabs.newPlaylist("  "));
    ASSERT_TRUE(tabs.newPlaylist("Pop\nHits"));
    tabs.createTab(QStringLiteral("\tFolk  "));
    tabs.setActiveIndex(2);
    // The tab at 2 holds "Pop\nHits"; the rename gives it the trimmed "Dance".
    ASSERT_EQ(tabs.rename(" Dance\r\n"), PlaylistTabs::RenameResult::Renamed);
    EXPECT_EQ(captions(), QStringList({"Default", "Rock", "Dance", "Folk"}));
    // Each list gets its own lowercase caption as its only entry, so any mix-up between files
    // shows.
    for (int i = 0; i < tabs.count(); ++i)
        tabs.list(i)->setEntries({tabs.caption(i).toLower()});
    ASSERT_TRUE(tabs.saveAtExit(-1).isEmpty());

    // A second tab set over the same folder reads back what the first saved.
    PlaylistTabs restored;
    restored.restore();
    ASSERT_EQ(restored.count(), 4);
    for (int i = 0; i < restored.count(); ++i) {
        EXPECT_EQ(restored.caption(i), tabs.caption(i));
        EXPECT_EQ(restored.list(i)->entries(), tabs.list(i)->entries());
    }
}

TEST_F(PlaylistTabsTest, RestoreFindsAFileNamedWithTheBlanksItsCaptionLost) {
    // What earlier versions left behind: the settings hold the trimmed caption.
    writePls("Rock ", "r\r\n");
    writePls(" Jazz", "j\r\n");
    setSettings({{"PlsCount", "2"}, {"Pls1", "Jazz"}, {"Pls2", "Rock"}});
    // restore finds each file even though its name has a blank that the setting lacks.
    tabs.restore();
    EXPECT_EQ(captions(), QStringList({"Jazz", "Rock"}));
    EXPECT_EQ(tabs.list(0)->entries(), QStringList{"j"});
    EXPECT_EQ(tabs.list(1)->entries(), QStringList{"r"});
    // The files take the names of their tabs.
    EXPECT_TRUE(QFile::exists(plsFile("Rock")));
    EXPECT_FALSE(QFile::exists(plsFile("Rock ")));
    EXPECT_TRUE(QFile::exists(plsFile("Jazz")));
}

TEST_F(PlaylistTabsTest, TabsOfTheirOwnGetUniqueCaptions) {
    tabs.restore();
    // Without a caption the tab is named "Playlist " followed by seven digits.
    const int timed = tabs.createTab();
    EXPECT_TRUE(QRegularExpression("^Playlist \\d{7}$").match(tabs.caption(timed)).hasMatch());
    // A caption already taken gets " (2)", then " (3)", instead of being refused.
    tabs.createTab("Default");
    tabs.createTab("Default");
    EXPECT_EQ(captions().mid(2), QStringList({"Default (2)", "Default (3)"}));
}

TEST_F(PlaylistTabsTest, OpenPlaylistFileFollowsTheOptions) {
    tabs.restore();
    const QString file = home.file("mix.qorp");
    // The file starts with a UTF-8 mark; the file saved for the new tab has none.
    test::writeFile(file, "\xef\xbb\xbfone\r\ntwo\r\n");
    IniFile settings = config();
    settings.writeBool(u"Playlist", u"DelCurr", true);
    settings.writeBool(u"Playlist", u"ModCurr", true);
    settings.writeBool(u"Playlist", u"CreateNew", true);
    // With all three options set, the old entry leaves the current list and a new tab named after
    // the file holds its lines.
    tabs.list(0)->setEntries({"old"});
    ASSERT_TRUE(tabs.openPlaylistFile(file));
    EXPECT_EQ(tabs.list(0)->entries(), QStringList({"one", "two", "one", "two"}));
    EXPECT_EQ(captions(), QStringList({"Default", "mix"}));
    EXPECT_EQ(tabs.list(1)->entries(), QStringList({"one", "two"}));
    EXPECT_EQ(test::readFile(plsFile("mix")), "one\r\ntwo\r\n");
    EXPECT_FALSE(tabs.openPlaylistFile(home.file("missing.qorp")));
}

TEST_F(PlaylistTabsTest, OtherPlayersPlaylistsInAndOut) {
    tabs.restore();
    const QString song = home.file("music/song.ogg");
    test::writeFile(song, "OggS");
    const QString m3u = home.file("music/list.m3u");
    test::writeFile(m3u, "#EXTM3U\n#EXTINF:-1,Radio | One\nhttp://radio.example/live\nsong.ogg\n"
                         "notes.txt\nhttps://radio.example/a|b\n");
    ASSERT_TRUE(tabs.openPlaylistFile(m3u));
    // The local song is added in the background, so the wait comes before the entries are read.
    waitForAdder();
    // A '|' in the title becomes U+00A6, since '|' separates fields, and a '|' in a URL becomes
    // %7C. song.ogg is resolved against the list's folder, and notes.txt is dropped.
    EXPECT_EQ(
        tabs.list(0)->entries(),
        QStringList({"http://radio.example/live|Radio \u00a6 One||00:00|||", song + "|||00:00|||",
                     "https://radio.example/a%7Cb|https://radio.example/a%7Cb||00:00|||"}));
    tabs.list(0)->remove({2});

    const QString out = home.file("out.m3u8");
    ASSERT_TRUE(tabs.saveAs(out));
    // Saving as M3U writes CR LF breaks and an #EXTINF line with -1 before each entry; the local
    // file's title is its name without extension.
    EXPECT_EQ(test::readFile(out), QString("#EXTM3U\r\n#EXTINF:-1,Radio \u00a6 One\r\n"
                                           "http://radio.example/live\r\n#EXTINF:-1,song\r\n" +
                                           song + "\r\n")
                                       .toUtf8());
}

TEST_F(PlaylistTabsTest, PlaylistFilesThatAreNotTextAddNothing) {
    tabs.restore();
    IniFile settings = config();
    settings.writeBool(u"Playlist", u"CreateNew", true);
    tabs.list(0)->setEntries({"kept"});
    // 7919 is odd, so any 256 consecutive i give each byte value once, zero included.
    QByteArray random(600, Qt::Uninitialized);
    for (qsizetype i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 256);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"list.qorp", random},
        {"list.m3u", "#EXTM3U\nsong.mp3\n" + random},
        {"list.pls", QByteArray("[playlist]\nFile1=a\0b.mp3\n", 25)},
        {"control.qorp", "one\x01\x02\x03two\r\n"},
        // 0x98 is no character in Windows-1251, the only encoding it could be.
        {"cp1251.m3u", "\xCF\xEB\xE5\x98\xE9\r\n"},
        {"surrogate.qorp", QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6)},
    };
    QSignalSpy refused(&tabs, &PlaylistTabs::playlistRefused);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = home.file(c.name);
        test::writeFile(file, c.bytes);
        // Cleared for each case, so the count belongs to that case alone.
        refused.clear();
        EXPECT_FALSE(tabs.openPlaylistFile(file));
        // Any background adding must end before the list is checked.
        waitForAdder();
        ASSERT_EQ(refused.size(), 1);
        EXPECT_EQ(refused[0][0].toString(), file);
        EXPECT_EQ(refused[0][1].value<PlaylistRefusal>(), PlaylistRefusal::NotText);
        // A refused file changes neither the current list nor the tabs, though CreateNew is set.
        EXPECT_EQ(tabs.list(0)->entries(), QStringList({"kept"}));
        EXPECT_EQ(tabs.count(), 1);
    }
    // The message names the file.
    const QString message =
        refusedPlaylistMessage(home.file("list.qorp"), PlaylistRefusal::NotText);
    EXPECT_TRUE(message.startsWith(uiText(texts::Playlist::NotAPlaylist)));
    EXPECT_TRUE(message.endsWith("\n\n" + home.file("list.qorp")));

    // Text in every encoding a playlist comes in is taken, also with a line or a name that is
    // not quite right.
    const QByteArray longList = QByteArray("/music/Иван - Песня.mp3|||03:00|||\r\n").repeated(4);
    const Case texts[] = {
        {"cp1251.m3u", "\xCF\xEB\xE5\xE9\xEB\xE8\xF1\xF2.mp3\r\n"},
        {"tabs.qorp", "a\tb|||00:00|||\x0c\r\n\x1a"},
        {"utf16.qorp", QByteArray("\xFF\xFE\x1F\x04\x3B\x04\r\x00\n\x00", 10)},
        {"zeros at the end.qorp", longList + QByteArray(512, '\0')},
        {"joined.m3u", "\xEF\xBB\xBF" + longList + "/music/caf\xE9.mp3\r\n"},
        {"one line in cp1251.m3u", longList + "/music/\xCF\xE5\xF1\xED\xFF.mp3\r\n"},
        {"control in a name.qorp", longList + "/music/a\x01b.mp3|||00:00|||\r\n"},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.name);
        const QString file = home.file(c.name);
        test::writeFile(file, c.bytes);
        refused.clear();
        // Each case starts from an empty list. It must be taken with nothing refused and no zero
        // character in any entry, as the trailing zeros of one file might leave.
        tabs.list(0)->setEntries({});
        EXPECT_TRUE(tabs.openPlaylistFile(file));
        waitForAdder();
        EXPECT_TRUE(refused.isEmpty());
        EXPECT_FALSE(tabs.list(0)->entries().join('|').contains(QChar(0)));
    }

    // A file that cannot be read is refused as well, for its own reason.
    refused.clear();
    // A missing file is refused as Unreadable, not NotText.
    EXPECT_FALSE(tabs.openPlaylistFile(home.file("missing.qorp")));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0][1].value<PlaylistRefusal>(), PlaylistRefusal::Unreadable);
}

TEST_F(PlaylistTabsTest, SaveAtExitGoesOnPastAFailure) {
    writePls("A", "");
    writePls("B", "");
    setSettings({{"PlsCount", "2"}, {"Pls1", "A"}, {"Pls2", "B"}});
    tabs.restore();
    tabs.list(0)->setEntries({"a"});
    tabs.list(1)->setEntries({"b"});
    tabs.setTopIndex(1, 5);
    // A folder where A's file should go: that save fails, the others do not.
    QFile::remove(plsFile("A"));
    // A folder in place of A's file makes only A's save fail.
    QDir().mkpath(plsFile("A"));
    // saveAtExit stores the playing index it is given as PlsCur and returns the captions it could
    // not save; B is still written.
    EXPECT_EQ(tabs.saveAtExit(1), QStringList{"A"});
    EXPECT_EQ(test::readFile(plsFile("B")), "b\r\n");
    const QStringList section = playlistsSection();
    for (const char* line : {"PlsActive=0", "PlsCur=1", "TopIndex1=0", "TopIndex2=5"})
        EXPECT_TRUE(section.contains(line)) << line;
}

TEST_F(PlaylistTabsTest, PlaylistsThatCannotBeSavedAreNamed) {
    writePls("A", "");
    writePls("B", "");
    setSettings({{"PlsCount", "2"}, {"Pls1", "A"}, {"Pls2", "B"}});
    tabs.restore();
    // A file where the folder of the playlists should be: no playlist can be written.
    ASSERT_TRUE(QDir(home.file("Pls")).removeRecursively());
    // With a file where the Pls folder should be, no playlist can be written.
    test::writeFile(home.file("Pls"), "");

    QSignalSpy notSaved(&tabs, &PlaylistTabs::playlistsNotSaved);
    tabs.createTab("C");
    // createTab reports its unsaved list at once through the signal and keeps the tab.
    ASSERT_EQ(notSaved.size(), 1);
    EXPECT_EQ(notSaved[0][0].toStringList(), QStringList{"C"});
    EXPECT_EQ(tabs.count(), 3); // the tab lives on, with its entries

    const QStringList failed = tabs.saveAtExit(-1);
    // At exit every list fails, and each is named in tab order.
    EXPECT_EQ(failed, QStringList({"A", "B", "C"}));
    EXPECT_EQ(unsavedPlaylistsMessage(failed),
              uiText(texts::Playlist::CantSavePlaylists) + "\n\nA\nB\nC");
    QStringList many;
    for (int i = 1; i <= 20; ++i)
        many << QString::number(i);
    // With twenty names the message stops after the twelfth and ends with an ellipsis.
    EXPECT_TRUE(unsavedPlaylistsMessage(many).endsWith("\n12\n\u2026"));

    const QString settings = uiText(texts::Playlist::CantSaveSettings) + "\n\n/c/QOR.ini";
    // Either part of the exit message may be empty; with both, the playlists come first, then a
    // blank line, then the settings part.
    EXPECT_EQ(unsavedAtExitMessage(failed, {}), unsavedPlaylistsMessage(failed));
    EXPECT_EQ(unsavedAtExitMessage({}, "/c/QOR.ini"), settings);
    EXPECT_EQ(unsavedAtExitMessage(failed, "/c/QOR.ini"),
              unsavedPlaylistsMessage(failed) + "\n\n" + settings);
}

TEST_F(PlaylistTabsTest, DamagedSettingsStillRestore) {
    writePls("Default", "a\r\n");
    // A huge count, captions that lead out of the folder or hold a slash, and an active index past
    // the end.
    setSettings({{"PlsCount", "2000000000"},
                 {"Pls1", "../../etc/passwd"},
                 {"Pls2", "Default"},
                 {"Pls9", "x/y"},
                 {"PlsActive", "99"}});
    tabs.restore();
    // Only the one sound entry stays, and the active index falls back to 0.
    EXPECT_EQ(captions(), QStringList{"Default"});
    EXPECT_EQ(tabs.list(0)->entries(), QStringList{"a"});
    EXPECT_EQ(tabs.activeIndex(), 0);
}

} // namespace
