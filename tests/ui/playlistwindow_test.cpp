// The playlist window offscreen: how an entry is drawn, quick search, the tab commands.
#include "core/config.h"
#include "core/language.h"
#include "framedwindow.h"
#include "playback/playbackengine.h"
#include "playerfixture.h"
#include "playerparts.h"
#include "playlist/playlisttabs.h"
#include "playlist/trackadder.h"
#include "playlist/tracklist.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "testsupport.h"
#include "ui/addurldialog.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"
#include "ui/queuemanager.h"
#include "ui/trackitemdelegate.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace qor;

namespace {

const QString kMp3 = QStringLiteral("/music/Beat It.mp3|Michael|beat it|04:18|256|44,1|Stereo");
const QString kBare = QStringLiteral("/music/song.mp3|||03:00|||");
const QString kStream = QStringLiteral("http://radio.example/live|Station||00:00|128|44,1|");

// Each line follows the pattern the expectations show: the format label comes from the path's
// extension, upper-cased and cut to three letters ("flac" becomes "FLA"), or is "Net Radio" for an
// http or https address. After it come only the non-empty fields among bitrate, sample rate and
// channels, joined with ", " and given their units. When all three are empty, a no-info text
// follows instead.
TEST(TrackItemDelegate, SecondLine) {
    TrackItemDelegate delegate;
    // kMp3 fills fields 4, 5 and 6 (256, 44,1, Stereo), so all three parts appear in that order.
    EXPECT_EQ(delegate.detailsLine(kMp3), "MP3 :: 256kbps, 44,1kHz, Stereo");
    EXPECT_EQ(delegate.detailsLine(kBare), "MP3 :: Нет информации");
    EXPECT_EQ(delegate.detailsLine(kStream), "Net Radio :: 128kbps, 44,1kHz");
    // Only the bitrate field is set here, so the empty sample-rate and channel fields leave no
    // stray commas behind.
    EXPECT_EQ(delegate.detailsLine(u"https://radio.example/live|S||00:00|128||"),
              "Net Radio :: 128kbps");
    // An empty bitrate is skipped while the rate and channels stay: "48kHz, Mono".
    EXPECT_EQ(delegate.detailsLine(u"/a/b.flac|||||48|Mono"), "FLA :: 48kHz, Mono");
}

// Renders row of a list as a view with palette would and returns the picture.
QImage renderItem(TrackItemDelegate& delegate, TrackList& list, int row, bool selected,
                  const QPalette& palette = QPalette()) {
    // The width is fixed at 330 pixels. The height is the delegate's own row height, which changes
    // with setShowTrackInfo.
    QImage image(330, delegate.itemHeight(), QImage::Format_ARGB32);
    // Starting from a transparent image means any colour read at (0, 0) was painted by the
    // delegate as the row background.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.palette = palette;
    option.rect = image.rect();
    // Only this flag decides whether the row should use the palette's Highlight pair or its Base
    // and Text pair.
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    // The index comes from the list model itself, so the delegate can pass the list to its
    // playing-row callback and compare the returned row with index.row().
    delegate.paint(&painter, option, list.index(row));
    return image;
}

// Only exact colour matches count, so antialiased edges blended with the background are left out;
// the callers' thresholds rely on solid glyph pixels.
int pixelsOf(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

// The list's colours are its view's palette, a dark skin's or a light one's; only the playing
// entry keeps the delegate's own colour.
TEST(TrackItemDelegate, ColoursOfSelectedAndPlayingEntries) {
    TrackList list;
    list.setEntries({kMp3, kMp3, kStream});
    TrackItemDelegate delegate;
    // The callback answers row 0 for every list. Row 1 holds the very same entry text, so the
    // checks below show that the playing mark goes by row, not by content.
    delegate.setPlayingRow([](const TrackList*) { return 0; });
    const QColor playingColour = delegate.colors().playing;
    struct Scheme {
        const char* name;
        QColor base, text, highlight, highlightedText;
    };
    // One dark and one light scheme, so a background or text colour fixed in the delegate would
    // fail at least one of them.
    for (const Scheme& scheme : {Scheme{"dark", QColor(40, 10, 10), QColor(200, 230, 180),
                                        QColor(90, 20, 120), QColor(250, 250, 0)},
                                 Scheme{"light", QColor(240, 236, 220), QColor(20, 40, 90),
                                        QColor(160, 200, 250), QColor(0, 0, 0)}}) {
        SCOPED_TRACE(scheme.name);
        QPalette palette;
        palette.setColor(QPalette::Base, scheme.base);
        palette.setColor(QPalette::Text, scheme.text);
        palette.setColor(QPalette::Highlight, scheme.highlight);
        palette.setColor(QPalette::HighlightedText, scheme.highlightedText);

        const QImage playing = renderItem(delegate, list, 0, false, palette);
        // Row 0, unselected: the background comes from Base, and some glyphs are drawn in the
        // playing colour.
        EXPECT_EQ(playing.pixelColor(0, 0), scheme.base);
        EXPECT_GT(pixelsOf(playing, playingColour), 10);
        // The same file again further down is not the playing entry.
        const QImage again = renderItem(delegate, list, 1, true, palette);
        // Row 1, selected: the background is Highlight, the text is HighlightedText, and no pixel
        // has the playing colour.
        EXPECT_EQ(again.pixelColor(0, 0), scheme.highlight);
        EXPECT_EQ(pixelsOf(again, playingColour), 0);
        EXPECT_GT(pixelsOf(again, scheme.highlightedText), 10);
        const QImage station = renderItem(delegate, list, 2, false, palette);
        EXPECT_EQ(station.pixelColor(0, 0), scheme.base);
        // The unselected station row draws its text in the palette's Text colour.
        EXPECT_GT(pixelsOf(station, scheme.text), 3);
    }

    // With track info off, the row height becomes 20 pixels.
    delegate.setShowTrackInfo(false);
    EXPECT_EQ(renderItem(delegate, list, 2, false).height(), 20);
}

TEST(TrackItemDelegate, StationsAreDrawnAlikeWhateverTheScheme) {
    TrackItemDelegate delegate;
    // A fresh single-entry list for each line, while the delegate is shared, so only the entry
    // text differs between renders.
    const auto render = [&](const QString& line) {
        TrackList list;
        list.setEntries({line});
        return renderItem(delegate, list, 0, false);
    };
    const QImage plain = render("http://radio.example/live|Station||00:00|||");
    for (const char* line : {"https://radio.example/live|Station||00:00|||",
                             "HTTPS://radio.example/live|Station||00:00|||"})
        EXPECT_EQ(render(line), plain) << line;
    // The same name fields under a local path render differently.
    EXPECT_NE(render("/music/live|Station||00:00|||"), plain); // a file shows its time
}

// PlayerParts supplies the engine, state, tabs, skins and home members used unqualified in these
// tests.
class PlaylistWindowTest : public ::testing::Test, protected test::PlayerParts {
protected:
    // GStreamer is set up once for the suite, before any fixture builds its engine.
    static void SetUpTestSuite() { SoundLibrary::initialiseGStreamer(); }

    // Every test starts with four entries in the first tab: an MP3 with full fields, a bare MP3, a
    // station and a WAV. The window is shown so that focus, clicks and keys reach its widgets.
    void SetUp() override {
        tabs.list(0)->setEntries(
            {kMp3, kBare, kStream, QStringLiteral("/music/other.wav|||01:00|1411|44,1|Stereo")});
        window.show();
    }
    // The window's first QLineEdit child is taken to be the search box.
    QLineEdit* search() { return window.findChild<QLineEdit*>(); }
    // Clicks first to give the box focus, clears the earlier text, then types key by key so the
    // search sees each keystroke as a user's.
    void type(const QString& text) {
        QTest::mouseClick(search(), Qt::LeftButton);
        search()->clear();
        QTest::keyClicks(search(), text);
    }

    // Members are built in declaration order after the PlayerParts base, so actions exists before
    // window takes it by reference.
    PlayerActions actions{engine, state, tabs};
    PlaylistWindow window{engine, state, tabs, actions, skins};
};

TEST_F(PlaylistWindowTest, QuickSearch) {
    TrackList& list = *tabs.list(0);
    // Upper-case "BEAT" finds row 0, so the default search mode ignores case.
    type("BEAT");
    EXPECT_EQ(list.selectedRows(), QList<qsizetype>{0});

    // Format mode: ".mp" and "mp3" find the MP3 entries; find next goes on, then stops.
    window.findChild<QListView*>()->setFocus();
    QTest::qWait(10);
    search()->setFocus();
    // Menu item 5 is search by format; it is the sixth entry in the search-menu order checked in
    // EveryMenuItemReadsItsOwnKey.
    window.searchMenu()->actions()[5]->trigger();
    type(".mp");
    EXPECT_EQ(list.selectedRows(), QList<qsizetype>{0});
    // findNext goes on from the current row, so the current row is set to 0 first. The next MP3 is
    // row 1; after row 1 come only the station and the WAV, so the second call finds nothing and
    // leaves row 1 selected.
    list.setCurrentRow(0);
    window.findNext();
    EXPECT_EQ(list.selectedRows(), QList<qsizetype>{1});
    window.findNext();
    EXPECT_EQ(list.selectedRows(), QList<qsizetype>{1}); // no later match: it stays
    // The chosen mode is stored under Playlist/SrchBy as its menu index, here 5.
    EXPECT_EQ(config().readInteger(u"Playlist", u"SrchBy", 0), 5);

    // Two entries are too few to search.
    list.setEntries({kMp3, kBare});
    QTest::mouseClick(search(), Qt::LeftButton);
    search()->setFocus();
    EXPECT_TRUE(search()->isReadOnly());
}

TEST_F(PlaylistWindowTest, LongListsAreSearchedInSlices) {
    // 10000 entries with the only match at row 9500, so the search has to cover most of the list.
    QList<QString> many(10000, kBare);
    many[9500] = QStringLiteral("/music/zebra.mp3|||03:00|||");
    tabs.list(0)->setEntries(many);
    type("zeb");
    // Right after typing, the search is still running, so it cannot have run to the end inside the
    // key handling.
    EXPECT_TRUE(window.isSearching()); // the window answers meanwhile
    // Waits up to 5 s for the search to reach row 9500 and select it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isSearching(); }, 5000));
    EXPECT_EQ(tabs.list(0)->selectedRows(), QList<qsizetype>{9500});

    // A change of the list stops a search under way.
    type("nothing like it");
    tabs.list(0)->setEntries(many.mid(0, 9000));
    EXPECT_FALSE(window.isSearching());
}

TEST_F(PlaylistWindowTest, DropsAddInTheOrderGiven) {
    QTemporaryDir music;
    QDir(music.path()).mkdir("album");
    QDir(music.path()).mkdir("empty");
    // Each sox call writes 0.1 s of a 440 Hz sine at 8 kHz in mono: a small but real audio file.
    for (const char* name : {"album/1.wav", "album/2.wav", "single.wav", "late.wav"})
        test::runTool("sox", {"-n", "-r", "8000", "-c", "1", music.filePath(name), "synth", "0.1",
                              "sine", "440"});
    test::writeFile(music.filePath("notes.txt"), "not audio");
    // The playlist file's lines are separated by CRLF and include an empty line; the expected
    // lists keep that empty line as an entry of its own.
    test::writeFile(music.filePath("mix.qorp"), "/x.mp3|||00:00|||\r\n\r\n/y.mp3||||||\r\n");
    struct Case {
        const char* name;
        bool delCurr;
        QStringList dropped;
        // Paths of the entries, or whole entries of the playlist file, in list order.
        QStringList expected;
    };
    // "appended": the text file is skipped, the folder expands to its two files in name order, the
    // playlist file's three lines land where it was dropped, the second single.wav is added again,
    // and late.wav comes last. "replacing": everything dropped before the playlist file is wiped
    // with the old entry, and what follows it is still appended.
    const Case cases[] = {
        {"appended",
         false,
         {"single.wav", "notes.txt", "album", "mix.qorp", "single.wav", "late.wav"},
         {"single.wav", "album/1.wav", "album/2.wav", "/x.mp3|||00:00|||", "", "/y.mp3||||||",
          "late.wav"}},
        // The playlist file empties the list when its turn comes, not before.
        {"replacing",
         true,
         {"single.wav", "album", "mix.qorp", "late.wav"},
         {"/x.mp3|||00:00|||", "", "/y.mp3||||||", "late.wav"}},
    };
    TrackList& list = *tabs.list(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // DelCurr and ModCurr are always set opposite each other, so each case runs under exactly
        // one of the two modes.
        config().writeBool(u"Playlist", u"DelCurr", c.delCurr);
        config().writeBool(u"Playlist", u"ModCurr", !c.delCurr);
        // A single "old" entry shows whether the drop kept or replaced what the list held before.
        list.setEntries({"old"});
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : c.dropped)
            urls << QUrl::fromLocalFile(music.filePath(name));
        data.setUrls(urls);
        // The enter event must be accepted before the drop is sent, the same order a real drag
        // follows.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&window, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&window, &drop);
        // The adding is done through tabs.adder() while the event loop runs; the test waits up to
        // 10 s for it to go idle.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tabs.adder().isBusy(); }, 10000));
        QStringList landed;
        // Entries under the temporary folder are cut to their path relative to it:
        // "<tmp>/album/1.wav|..." becomes "album/1.wav". Entries from the playlist file are kept
        // whole.
        for (const QString& line : list.entries())
            landed << (line.startsWith(music.path())
                           ? line.section('|', 0, 0).mid(music.path().size() + 1)
                           : line);
        // In append mode the old entry must still be first.
        if (!c.delCurr) {
            EXPECT_EQ(landed.takeFirst(), "old");
        }
        EXPECT_EQ(landed, c.expected);
    }
}

// The warning the window shows without waiting for it, once it is there; closed again.
QString takeWarning(QWidget& window) {
    QMessageBox* shown = nullptr;
    // Polls every QMessageBox child for a visible one, up to 10 s.
    const bool found = QTest::qWaitFor(
        [&] {
            for (QMessageBox* box : window.findChildren<QMessageBox*>())
                if (box->isVisible())
                    shown = box;
            return shown != nullptr;
        },
        10000);
    // An empty string when no box appeared, so the caller's comparison fails and shows what was
    // expected.
    if (!found)
        return {};
    const QString text = shown->text();
    // Closing the box keeps it from being found again by a later check.
    shown->close();
    return text;
}

TEST_F(PlaylistWindowTest, FilesAnEntryCannotHoldAreRefusedWithAMessage) {
    QTemporaryDir music;
    const QString good = music.filePath("good.wav");
    test::runTool("sox", {"-n", "-r", "8000", "-c", "1", good, "synth", "0.1", "sine", "440"});
    // A pipe and a newline in a file name are characters an entry line cannot hold, since fields
    // are split on '|' and entries are stored one per line.
    const QStringList bad = {music.filePath("a|b.wav"), music.filePath("c\nd.wav")};
    for (const QString& path : bad)
        ASSERT_TRUE(QFile::copy(good, path));
    TrackList& list = *tabs.list(0);
    list.clear();
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(bad[0]), QUrl::fromLocalFile(good), QUrl::fromLocalFile(bad[1])});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tabs.adder().isBusy(); }, 10000));
    // One message for the drop, naming both, a line break shown as a sign.
    EXPECT_EQ(takeWarning(window), uiText(texts::Playlist::CantAddFiles) + "\n\n" + bad[0] + "\n" +
                                       music.filePath("c\u21b5d.wav"));
    // Only the good file is added; its entry starts with its path followed by the field separator.
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list.entry(0).startsWith(good + "|"));
}

TEST_F(PlaylistWindowTest, ANewTabThatCannotBeSavedIsReported) {
    // The folder blocks the new tab's file. newPlaylist still returns true; the failure comes back
    // as a warning naming the tab.
    QDir().mkpath(home.file("Pls/Rock.qorp")); // a folder where its file should go
    ASSERT_TRUE(tabs.newPlaylist("Rock"));
    const QString message = takeWarning(window);
    EXPECT_EQ(message, uiText(texts::Playlist::CantSavePlaylists) + "\n\nRock");
}

TEST_F(PlaylistWindowTest, SwitchingTabsLeavesNoSelectionModelBehind) {
    ASSERT_TRUE(tabs.newPlaylist("Rock"));
    tabs.list(1)->setEntries({kBare, kMp3});
    QListView* view = window.findChild<QListView*>();
    // Counts the QItemSelectionModel objects that are children of the view.
    const auto selectionModels = [&] { return view->findChildren<QItemSelectionModel*>().size(); };
    const qsizetype before = selectionModels();
    // 20 switches between tabs 0 and 1. A model left behind by each switch would show as a higher
    // count.
    for (int i = 0; i < 20; ++i)
        tabs.setActiveIndex(i % 2);
    EXPECT_EQ(selectionModels(), before);
    EXPECT_LE(selectionModels(), 1);
    // The view works on the list's own selection, which follows the list.
    EXPECT_EQ(view->selectionModel(), tabs.list(1)->selectionModel());
    // Selecting through the list shows in the view's model at once, with no copying between them.
    tabs.list(1)->select(1);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(1));
}

TEST_F(PlaylistWindowTest, DragMovesTheEntry) {
    TrackList& list = *tabs.list(0);
    const QList<QString> before = list.entries();
    QListView* view = window.findChild<QListView*>();
    QWidget* viewport = view->viewport();
    // The press and release points are the centres of rows 0 and 2.
    const QPoint from = view->visualRect(list.index(0)).center();
    const QPoint to = view->visualRect(list.index(2)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The press alone selects row 0.
    ASSERT_EQ(list.selectedRows(), QList<qsizetype>{0});
    // The move carries the held left button, so the view treats it as the start of a drag.
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // Row 0 lands after what was row 2, giving the order 1, 2, 0, 3; the current row and the
    // selection follow it to row 2.
    EXPECT_EQ(list.entries(), QList<QString>({before[1], before[2], before[0], before[3]}));
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(list.selectedRows(), QList<qsizetype>{2});
}

// Answers the next input box with the texts in turn, and any message box with OK.
struct DialogAnswers {
    QStringList names;
    int messages = 0;
    QTimer timer;
    // Polls every 10 ms because the menu commands open their dialogs modally and do not return
    // until the dialogs are answered.
    DialogAnswers(QStringList answers)
        : names(std::move(answers)) {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Each input dialog takes the next name; once the names run out, input dialogs are
            // left alone.
            if (auto* input = qobject_cast<QInputDialog*>(modal); input && !names.isEmpty()) {
                input->setTextValue(names.takeFirst());
                input->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                ++messages;
                QAbstractButton* yes = box->button(QMessageBox::Ok);
                if (!yes)
                    yes = box->button(QMessageBox::Yes);
                if (yes)
                    yes->click();
                else
                    box->accept();
            }
        });
        // The timer runs for the object's lifetime, so the block scopes in the tests limit the
        // answering to one command.
        timer.start();
    }
};

QMenu* tabMenuOf(PlaylistWindow& window) {
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        // The tab menu is found by the text of its first item, the default text of the
        // new-playlist command.
        if (!menu->actions().isEmpty() && menu->actions().constFirst()->text() == "Новый плейлист")
            return menu;
    }
    // nullptr when no menu matches; the test asserts on it.
    return nullptr;
}

TEST_F(PlaylistWindowTest, TabCommandsThroughTheMenu) {
    QMenu* tabMenu = tabMenuOf(window);
    ASSERT_TRUE(tabMenu);
    // new, load, save as, rename, close, delete
    const auto item = [&](int i) { return tabMenu->actions()[i]; };
    auto* bar = window.findChild<QTabBar*>();

    {
        DialogAnswers answers({"Default", "Rock"});
        item(0)->trigger();
        // "Default" collides with the existing tab, so one message box appears and the input
        // dialog is shown again, this time getting "Rock".
        EXPECT_EQ(answers.messages, 1); // "Default" is taken: asked again
    }
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(bar->tabText(1), "Rock");
    // The new tab becomes the current one.
    EXPECT_EQ(bar->currentIndex(), 1);

    {
        DialogAnswers answers({"Jazz"});
        // Renames the current tab, which is the second one.
        item(3)->trigger();
    }
    EXPECT_EQ(tabs.caption(1), "Jazz");
    EXPECT_EQ(bar->tabText(1), "Jazz");

    // Closing the first of three: the second moves into it.
    ASSERT_TRUE(tabs.newPlaylist("Blues"));
    tabs.setActiveIndex(0);
    // Closes tab 0 (Default); Jazz moves to index 0 in both the tabs and the tab bar.
    item(4)->trigger();
    EXPECT_EQ(tabs.count(), 2);
    EXPECT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->tabText(0), "Jazz");

    // Deleting the first of two asks, then the other one takes its place.
    {
        DialogAnswers answers({});
        tabs.setActiveIndex(0);
        // Delete asks before acting: exactly one message box, answered by DialogAnswers.
        item(5)->trigger();
        EXPECT_EQ(answers.messages, 1);
    }
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_EQ(bar->tabText(0), "Blues");
}

// The second tab plays and the first is closed or deleted: the second's entries move into the
// first, which is shown, and its playing entry is still drawn as playing.
TEST_F(PlaylistWindowTest, ThePlayingEntryStaysMarkedWhenTheTabBeforeItGoes) {
    struct Case {
        const char* name;
        int item; // of the tab menu: 4 close, 5 delete
    };
    for (const Case& c : {Case{"close", 4}, Case{"delete", 5}}) {
        SCOPED_TRACE(c.name);
        // The new tab is named after the case and becomes index 1.
        ASSERT_TRUE(tabs.newPlaylist(QLatin1StringView(c.name)));
        tabs.list(1)->setEntries({kBare, kMp3});
        // PlsCur 1 makes the second tab the playing one, and the current file is kMp3's path,
        // which is row 1 of that tab.
        state.PlsCur = 1;
        state.CurrentTrack.FileName = QStringLiteral("/music/Beat It.mp3");
        tabs.setActiveIndex(0);
        {
            DialogAnswers answers({});
            tabMenuOf(window)->actions()[c.item]->trigger();
        }
        ASSERT_EQ(tabs.count(), 1);
        // Once the first tab is gone, the playing tab's index has to drop from 1 to 0.
        EXPECT_EQ(state.PlsCur, 0);
        TrackItemDelegate& delegate = *window.delegate();
        // Row 1 (kMp3) must still be drawn in the playing colour, and row 0 must show none of it.
        EXPECT_GT(
            pixelsOf(renderItem(delegate, *tabs.list(0), 1, false), delegate.colors().playing), 10);
        EXPECT_EQ(
            pixelsOf(renderItem(delegate, *tabs.list(0), 0, false), delegate.colors().playing), 0);
    }
}

// Every item of a menu, submenus as "title > item", separators left out.
QStringList itemsOf(const QMenu* menu, const QString& prefix = {}) {
    QStringList items;
    // Only leaves are listed. A submenu adds its title plus " > " to the prefix at each level, and
    // its own title is never listed alone.
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (const auto* sub = action->menu<QMenu*>())
            items += itemsOf(sub, prefix + action->text() + QStringLiteral(" > "));
        else
            items << prefix + action->text();
    }
    return items;
}

// The items of the menu that opening shows, as the user sees them; closed again.
QStringList shownMenu(const std::function<void()>& open) {
    // open must leave a popup showing; it is found as the application's active popup widget.
    open();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {QStringLiteral("(no menu)")};
    const QStringList items = itemsOf(menu);
    menu->close();
    return items;
}

TEST_F(PlaylistWindowTest, EveryMenuItemReadsItsOwnKey) {
    using namespace texts;
    // Under a language file of keys the texts show which key an item reads; under
    // Russian.lng the user sees the defaults.
    test::writeFile(home.file("Language/Keys.lng"), test::keyedLanguageFile());

    // The returned callable clicks every push button whose text equals the given label exactly.
    const auto opener = [&](const char* button) {
        return [this, button] {
            for (QPushButton* b : window.findChildren<QPushButton*>())
                if (b->text() == QLatin1StringView(button))
                    QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    const auto contextMenuOf = [](QWidget* widget) {
        // Emits the widget's context-menu signal at (5, 5) instead of sending a right click.
        return [widget] { Q_EMIT widget->customContextMenuRequested(QPoint(5, 5)); };
    };
    using Items = std::vector<std::vector<TextKey>>; // a submenu: its title, then its items
    // The ten sort commands appear twice: as the list menu's sort submenu and as the Sort button's
    // flat menu, whose items are filled in from this list below.
    const std::vector<TextKey> sorts{Playlist::SortByTitle,      Playlist::SortByArtist,
                                     Playlist::SortByTime,       Playlist::SortByFileName,
                                     Playlist::SortByFormat,     Playlist::SortByBitrate,
                                     Playlist::SortBySamplerate, Playlist::SortByMonoStereo,
                                     Playlist::Invert,           Playlist::Shuffle};
    const std::vector<TextKey> add{Main::File, Main::Folder, Playlist::Playlist, NetStream::URL};
    std::vector<TextKey> sortTracks{Playlist::SortTracks};
    sortTracks.insert(sortTracks.end(), sorts.begin(), sorts.end());
    std::vector<TextKey> addSub{Playlist::Add};
    addSub.insert(addSub.end(), add.begin(), add.end());
    struct Menu {
        const char* name;
        std::function<void()> open;
        Items items;
    };
    // In Items, a vector with one key is a plain item; with more keys, the first is the submenu
    // title and the rest are its items.
    const Menu menus[] = {
        {"list",
         contextMenuOf(window.view()),
         {{Playlist::Play},
          addSub,
          {Playlist::Queue, Playlist::QueueManager, Playlist::AddToQueue, Playlist::PlayQueue,
           Playlist::DelFromQueue, Playlist::ClearQueue},
          {Playlist::RemoveSel},
          {Playlist::Clear},
          {Playlist::MoveUp},
          {Playlist::MoveDown},
          sortTracks,
          {Playlist::PlayMode, Playlist::OneTrack, Playlist::RepeatTrack, Playlist::RepeatPlaylist,
           Playlist::Random},
          {Playlist::InformationAboutFile}}},
        {"add", opener("Add"), {{add[0]}, {add[1]}, {add[2]}, {add[3]}}},
        {"delete",
         opener("Del"),
         {{Playlist::RemoveSel},
          {Playlist::Clear},
          {Playlist::Remove, Playlist::RemoveMissing, Playlist::RemoveDuplicates,
           Playlist::RemovePhys}}},
        {"sort", opener("Sort"), {}},
        {"misc",
         opener("Misc"),
         {{Playlist::SelectAll},
          {Playlist::SelectNone},
          {Playlist::InvertSelection},
          {Playlist::GenerateHTML}}},
        {"search",
         contextMenuOf(window.searchBox()),
         {{Playlist::SrchByTags},
          {Playlist::SrchByArtist},
          {Playlist::SrchByTitle},
          {Playlist::SrchByFileName},
          {Playlist::SrchByTime},
          {Playlist::SrchByFormat},
          {Playlist::SrchByBitrate},
          {Playlist::SrchBySamplerate}}},
        {"tab",
         contextMenuOf(window.findChild<QTabBar*>()),
         {{Playlist::NewPlaylist},
          {Playlist::LoadPlaylist},
          {Playlist::SavePlaylist},
          {Playlist::RenamePlaylist},
          {Playlist::ClosePlaylist},
          {Playlist::DeletePlaylist}}},
    };
    // Every menu is read under both language files.
    for (const char* language : {"Keys.lng", "Russian.lng"}) {
        config().writeString(u"Language", u"Current", QString::fromLatin1(language));
        const bool keyNames = QLatin1StringView(language) == "Keys.lng";
        // Under Keys.lng each text is "section/key"; under Russian.lng it is the key's
        // defaultText.
        const auto text = [&](const TextKey& key) {
            return keyNames ? QString::fromLatin1(key.section) + u'/' + QString::fromUtf8(key.key)
                            : QString::fromUtf8(key.defaultText);
        };
        // As the main window does for the commands it shares; this window re-reads on show.
        actions.retranslate(LanguageFile());
        window.hide();
        window.show();
        for (const Menu& menu : menus) {
            SCOPED_TRACE(std::string(language) + ", " + menu.name + " menu");
            Items items = menu.items;
            // The sort menu is given empty and gets every sort command as a plain item.
            if (items.empty())
                for (const TextKey& key : sorts)
                    items.push_back({key});
            QStringList expected;
            for (const std::vector<TextKey>& item : items) {
                if (item.size() == 1)
                    expected << text(item[0]);
                for (std::size_t i = 1; i < item.size(); ++i)
                    expected << text(item[0]) + QStringLiteral(" > ") + text(item[i]);
            }
            // Both sides are joined with newlines, so a mismatch prints both whole menus.
            EXPECT_EQ(shownMenu(menu.open).join(u'\n').toStdString(),
                      expected.join(u'\n').toStdString());
        }
    }
}

TEST_F(PlaylistWindowTest, QueueManagerFollowsAndChangesTheQueue) {
    const QString third = QStringLiteral("/music/c.mp3|||02:00|||");
    // state.Ochered is the queue that the manager mirrors.
    state.Ochered = {kMp3, kBare, third};
    QueueManager& manager = *window.queueManager();
    manager.show();
    TrackList& shown = manager.entries();
    ASSERT_EQ(shown.entries(), state.Ochered);

    // Row 2 (third) moves up past kBare, and the current row follows it to 1.
    shown.setCurrentRow(2);
    manager.moveUp();
    EXPECT_EQ(state.Ochered, QList<QString>({kMp3, third, kBare}));
    EXPECT_EQ(shown.entries(), state.Ochered);
    EXPECT_EQ(shown.currentRow(), 1);
    manager.moveUp();
    // The first of these moves puts third at the top; the second finds it already there.
    manager.moveUp(); // at the top: nothing happens
    EXPECT_EQ(state.Ochered, QList<QString>({third, kMp3, kBare}));

    shown.setCurrentRow(1);
    // Removes kMp3, the entry now at row 1.
    manager.removeCurrent();
    EXPECT_EQ(state.Ochered, QList<QString>({third, kBare}));
    EXPECT_EQ(shown.entries(), state.Ochered);

    // Dragging one entry moves it in the queue as well.
    state.Ochered = {kMp3, kBare, third};
    manager.hide();
    manager.show(); // shown, it reads the queue again
    QWidget* viewport = manager.view()->viewport();
    const QPoint from = manager.view()->visualRect(shown.index(0)).center();
    const QPoint to = manager.view()->visualRect(shown.index(2)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // Dragging row 0 onto row 2 puts kMp3 last, and the queue takes the same order.
    EXPECT_EQ(state.Ochered, QList<QString>({kBare, third, kMp3}));
    EXPECT_EQ(shown.currentRow(), 2);

    // A change from elsewhere shows here too.
    engine.clearQueue();
    EXPECT_TRUE(shown.entries().isEmpty());
    // Its items say "no info" in the fixed text and never mark a playing entry.
    EXPECT_EQ(manager.findChild<TrackItemDelegate*>()->detailsLine(kBare), "MP3 :: no info");
}

// Both windows wear their title bars; the first run's 330 x 230 is the list's part of the
// playlist window below its bar, as QOR.ini has always kept it; their close buttons only hide
// them.
TEST_F(PlaylistWindowTest, WindowsWearTheirTitleBarsAndTheirCloseButtonsHide) {
    // From QRect(335, 235, 330, 140), the window ends up at y 375, which is 235 + 140, with a
    // 20-pixel bar above a 230-pixel list. storedBounds keeps the same top but drops the bar from
    // the height.
    window.restoreFromSettings(QRect(335, 235, 330, 140));
    EXPECT_EQ(window.geometry(), QRect(335, 375, 330, 20 + 230));
    EXPECT_EQ(window.storedBounds(), QRect(335, 375, 330, 230));
    QueueManager& manager = *window.queueManager();
    manager.show();
    // Each window is checked against its title-bar skin section, then its frame's close button is
    // clicked.
    for (const auto& [shown, section] :
         {std::pair<QWidget*, const char*>{&manager, "QUEUE_TITL"}, {&window, "PLS_TITLE"}}) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        EXPECT_TRUE(test::wearsTitleBar(*shown, QLatin1StringView(section), true)) << section;
        QTest::mouseClick(shown->findChild<SkinWindowFrame*>()->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(shown->isVisible()) << section;
    }
}

TEST(AddUrlDialog, AnAddressMakesAStreamEntry) {
    test::TempHome home;
    AddUrlDialog dialog;
    dialog.findChild<QLineEdit*>("address")->setText("radio.example:8000/live");
    dialog.findChild<QLineEdit*>("name")->setText("Example FM");
    dialog.accept();
    EXPECT_TRUE(dialog.entry().startsWith("http://radio.example:8000/live|"));
    EXPECT_TRUE(dialog.entry().contains("Example FM"));

    AddUrlDialog empty;
    // Accepting with an empty address gives no entry.
    empty.accept();
    EXPECT_TRUE(empty.entry().isEmpty());
    AddUrlDialog cancelled;
    cancelled.findChild<QLineEdit*>("address")->setText("radio.example");
    // Rejecting gives no entry even when an address was typed.
    cancelled.reject();
    EXPECT_TRUE(cancelled.entry().isEmpty());
}

// Calls back with the region of each paint of a widget, before the widget paints it.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget* widget, std::function<void(const QRegion&)> painting)
        : m_painting(std::move(painting)) {
        // As an event filter, the watcher sees each paint event before the widget's own paint
        // handler runs.
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            m_painting(static_cast<QPaintEvent*>(event)->region());
        // Returning false lets every paint carry on unchanged.
        return false;
    }

private:
    std::function<void(const QRegion&)> m_painting;
};

using PlaylistWindowPlaying = test::PlayerFixture;

// A file handed over by another copy after Stop, when no entry plays, is added to the shown list
// and plays: its row is repainted in the playing colour.
TEST_F(PlaylistWindowPlaying, AFileHandedOverAfterStopIsDrawnAsPlaying) {
    // The window uses main's actions and is handed to main, so main can pass it the file that
    // arrives.
    PlaylistWindow window{engine, state, tabs, main.actions(), skins};
    main.setPlaylistWindow(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TrackList& list = *tabs.list(0);
    // Keeping two entries means the handed-over file becomes row 2.
    list.setEntries(list.entries().mid(0, 2));
    engine.playEntry(0, 0);
    ASSERT_TRUE(playing("a"));
    // After stop, PlsCur is -1: no entry of any tab counts as playing.
    engine.stop();
    ASSERT_EQ(state.PlsCur, -1);

    TrackItemDelegate& delegate = *window.delegate();
    // A short title has few pixels of the very colour: its letters' soft edges count too.
    const auto drawnPlaying = [&](int row) {
        const QImage image = renderItem(delegate, list, row, false);
        const int hue = delegate.colors().playing.hue();
        int tinted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A pixel counts when its saturation is above 60 and its hue is within 15 of the
                // playing colour's. For example, a pale edge pixel 10 degrees off with saturation
                // 90 counts, while grey text does not.
                tinted += pixel.hsvSaturation() > 60 && std::abs(pixel.hue() - hue) < 15;
            }
        return tinted > 10;
    };
    const int handedOver = 2;
    int markedPaints = 0; // paints of the handed-over row that draw it as playing
    // For each paint that covers row 2, the row is rendered offscreen at that moment. Only paints
    // where it already reads as playing are counted, so a repaint made before the state changed
    // does not count.
    PaintWatcher watcher(window.view()->viewport(), [&](const QRegion& region) {
        if (list.size() > handedOver &&
            region.intersects(window.view()->visualRect(list.index(handedOver))) &&
            drawnPlaying(handedOver))
            ++markedPaints;
    });
    engine.OpenTrack(track("c"), false);
    ASSERT_TRUE(playing("c"));
    // The handed-over file is appended as row 2.
    ASSERT_EQ(list.size(), handedOver + 1);
    // Waits up to the deadline for a repaint that already shows the row as playing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return markedPaints > 0; }, test::deadline(2000)))
        << "the row was not repainted as playing";
    EXPECT_TRUE(drawnPlaying(handedOver));
    // Row 0, played before the stop, is no longer marked.
    EXPECT_FALSE(drawnPlaying(0));
}

} // namespace
