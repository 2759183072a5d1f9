// The quick tag editor in the real player under a private X server: opened from the playlist
// window's track-information command on an MP3 file, a new title saved into the file shows in
// the playlist entry.
#include "playerunderx.h"

using namespace qor;
using namespace qor::test;

namespace {

TEST_F(PlayerUnderX, TheTagEditorSavesANewTitleIntoThePlaylistEntry) {
    const QString wav = scratch.filePath("tone.wav");
    const QString song = scratch.filePath("song.mp3");
    runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "3", "sine", "500"});
    runTool("lame", {"--quiet", "-b", "128", "--tt", "Before", "--ta", "Someone", "--add-id3v2",
                     wav, song});
    writeFile(home.filePath("QOR.ini"), "[Playlist]\nVisible=1\n");
    auto player = startPlayer(playerBinary(), {"--home", home.path()});
    ASSERT_TRUE(waitForWindows(*player, 2));
    ASSERT_TRUE(handOver({song, "/d"}));
    ASSERT_TRUE(waitForEntryAt(kFirstEntry));

    // The entry selected, then the last item of its menu: information about the file.
    click(kFirstEntry);
    const QRect entryRow(kFirstEntry.x() - 90, kFirstEntry.y() - 12, 180, 24);
    moveTo({1000, 10});
    QTest::qWait(deadline(300));
    const QImage before = grab(entryRow);
    const QStringList known = windowsOf(player->processId());
    moveTo(kFirstEntry);
    xdotool({"click", "3"});
    ASSERT_TRUE(waitForWindows(*player, known.size() + 1)) << "no list menu";
    QTest::qWait(deadline(200));
    xdotool({"key", "Up"});
    QTest::qWait(deadline(100));
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitForTitle(*player, "^QOR Quick Tag Editor$"));
    const QString editor = windowTitled(*player, "^QOR Quick Tag Editor$");
    const QRect shown = geometryOf(editor);
    EXPECT_EQ(shown.size(), QSize(545, 366 + kTitleBar));
    // Centred on the 1024 x 768 screen.
    EXPECT_LE(std::abs(shown.center().x() - 512), 1);
    EXPECT_LE(std::abs(shown.center().y() - 384), 1);
    QTest::qWait(deadline(500));
    moveTo({1000, 10});
    saveArtefact(shown, "tag-editor.png");

    // From the path field to the page tabs, on to ID3v2 and into its title.
    xdotool({"windowfocus", "--sync", editor});
    ASSERT_TRUE(waitForFocus(*player, "^QOR Quick Tag Editor$"));
    for (const char* key : {"Tab", "Tab", "Right", "Right", "Right", "Tab", "ctrl+a"}) {
        xdotool({"key", key});
        QTest::qWait(deadline(100));
    }
    xdotool({"type", "--delay", "30", "After"});
    QTest::qWait(deadline(300));
    saveArtefact(shown, "tag-editor-id3v2.png");

    // Back the way it came, past the path field, to the last buttons: "Закрыть", then
    // "Сохранить", pressed; then "Закрыть". The keyboard finds them whatever their width in the
    // skin's font. The entry, which the editor covered, shows the new title.
    for (const char* key :
         {"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space"}) {
        xdotool({"key", key});
        QTest::qWait(deadline(100));
    }
    QTest::qWait(deadline(300));
    for (const char* key : {"Tab", "space"}) {
        xdotool({"key", key});
        QTest::qWait(deadline(100));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mapped(editor); }, deadline(5000)));
    moveTo({1000, 10});
    EXPECT_TRUE(QTest::qWaitFor([&] { return grab(entryRow) != before; }, deadline(10000)))
        << "the entry was not drawn anew";
    terminate(*player);
    const QByteArray list = readFile(home.filePath("Pls/Default.qorp"));
    EXPECT_TRUE(list.startsWith(song.toUtf8() + "|Someone|After|00:03|")) << list.toStdString();
}

} // namespace
