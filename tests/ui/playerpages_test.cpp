// The player's General, Playlist and Tray pages of the options window, over the real windows:
// what each control shows of QOR.ini, what a change stores, and what it changes at once.
#include "core/config.h"
#include "core/programfolder.h"
#include "optionsfixture.h"
#include "ui/playergeneral.h"
#include "ui/playerplaylist.h"
#include "ui/playertray.h"
#include "ui/trackitemdelegate.h"
#include "ui/traymode.h"
#include "widgets/runstring.h"
#include "widgets/traypanel.h"
#include "widgets/trayrunstringwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QTest>
#include <optional>

using namespace qor;
using namespace Qt::StringLiterals;
using PageId = TForm4::PageId;

namespace {

// What a control shows, as a number (a check box 0 or 1, a list its item), and the user
// changing it to one.
int shown(QWidget* control) {
    // A check box is read as 0 or 1, a combo box as its index, and a spin box or slider as its
    // value. Any other widget fails the test and yields -1.
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked();
    if (auto* list = qobject_cast<QComboBox*>(control))
        return list->currentIndex();
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return spin->value();
    if (auto* slider = qobject_cast<QSlider*>(control))
        return slider->value();
    ADD_FAILURE() << "no such control";
    return -1;
}

void change(QWidget* control, int value) {
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        // Clicking toggles the box, so it is clicked only when it differs from the wanted state. A
        // box that already matches would otherwise be flipped away from it.
        if (box->isChecked() != bool(value))
            box->click();
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        // These setters emit the controls' change signals, so the page reacts as it would to the
        // user. A slider has no branch here, which is why transparency is left out of
        // AChangeIsStoredAtOnce.
        list->setCurrentIndex(value);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(value);
    } else {
        ADD_FAILURE() << "no such control";
    }
}

// A missing value deletes the key, so the control must fall back on its default.
void store(SettingKey key, std::optional<int> value) {
    IniFile settings = config();
    if (value)
        settings.writeInteger(key, *value);
    else
        settings.deleteKey(key.section, key.name);
}

// One control of a page: the key it shows and stores, what it shows for a missing key and
// for a stored value, and a value the user changes it to.
struct Control {
    // This label is used by SCOPED_TRACE to name the failing row.
    const char* name;
    PageId page;
    // This finds the control on a page built for that control's PageId.
    QWidget* (*find)(QWidget* page);
    SettingKey key;
    // This is what the control shows when the key is deleted.
    int missingShows;
    int stored;
    // This can differ from stored when the control brings the value into its range: Animation 7
    // shows 3, and a speed of 5 shows 20.
    int storedShows;
    // After the change, this is also the value expected in the settings.
    int changedTo;
};

// The lambda captures nothing, so it converts to the find function pointer. The cast gives null if
// the page is of another class.
#define CONTROL(Page, getter)                                                                      \
    [](QWidget* page) -> QWidget* { return qobject_cast<Page*>(page)->getter(); }

// The transparency slider shows the stored value negated: 40 shows as -40. A missing key shows
// -150, which matches the 150 that is stored in DraggingTheTransparency.
const Control kControls[] = {
    {"general animation", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, animation),
     setting::RunString::Animation, 3, 1, 1, 2},
    {"general animation out of range", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, animation),
     setting::RunString::Animation, 3, 7, 3, 0},
    {"general speed", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, speed),
     setting::RunString::Tag, 70, 150, 150, 300},
    {"general speed below its range", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, speed),
     setting::RunString::Tag, 70, 5, 20, 1000},
    {"taskbar", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, taskbar),
     setting::RunString::Taskbar, 1, 0, 0, 1},
    {"taskbar speed", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, taskbarSpeed),
     setting::RunString::TaskbarSpeed, 200, 500, 500, 95},
    {"check playlist", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, checkPlaylist),
     setting::Playlist::CheckPlaylist, 0, 1, 1, 0},
    {"save playlist", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, savePlaylist),
     setting::Playlist::SavePlaylist, 1, 0, 0, 1},
    {"fading", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, fading),
     setting::FadingEffect::General, 1, 0, 0, 1},
    {"fading between tracks", PageId::PlayerGeneral, CONTROL(TPlayerGeneral, fadingBetweenTracks),
     setting::FadingEffect::BetweenTracks, 1, 0, 0, 1},
    {"track info", PageId::PlayerPlaylist, CONTROL(TPlayerPlaylist, showTrackInfo),
     setting::Playlist::ShowTrackInfo, 1, 0, 0, 1},
    {"levels", PageId::PlayerPlaylist, CONTROL(TPlayerPlaylist, showLevels),
     setting::Playlist::ShowVU, 1, 0, 0, 1},
    {"tray on top", PageId::PlayerTray, CONTROL(TPlayerTray, stayOnTop), setting::Tray::StayOnTop,
     1, 0, 0, 1},
    {"tray animation", PageId::PlayerTray, CONTROL(TPlayerTray, animation),
     setting::Tray::Animation, 3, 0, 0, 2},
    {"tray speed", PageId::PlayerTray, CONTROL(TPlayerTray, speed), setting::Tray::AnimSpeed, 70,
     1000, 1000, 20},
    {"tray transparency", PageId::PlayerTray, CONTROL(TPlayerTray, transparency),
     setting::Tray::Transparent, -150, 40, -40, 0},
};

class PlayerPagesTest : public test::OptionsFixture {
protected:
    // The page just replaced is freed right away, instead of waiting for an event loop that these
    // tests never run.
    QWidget* open(PageId id) {
        options.buildPage(id);
        freeGivenUpPages();
        return options.currentPage();
    }
    // These three build a fresh page each time, without freeing the page they replace.
    TPlayerGeneral* general() { return openPage<TPlayerGeneral>(PageId::PlayerGeneral); }
    TPlayerPlaylist* playlistPage() { return openPage<TPlayerPlaylist>(PageId::PlayerPlaylist); }
    TPlayerTray* tray() { return openPage<TPlayerTray>(PageId::PlayerTray); }
    TrayMode& trayMode() { return main.trayMode(); }
    // The main window's running string is found by its object name.
    TQORRunString* mainRunString() { return main.findChild<TQORRunString*>(u"runString"_s); }
    // This is the height of the first row in the list on show, so that list needs at least one
    // entry.
    int rowHeight() {
        return playlist.view()->visualRect(playlist.view()->model()->index(0, 0)).height();
    }
};

TEST_F(PlayerPagesTest, ControlsShowTheStoredSettingsOrTheirDefaults) {
    for (const Control& c : kControls) {
        SCOPED_TRACE(c.name);
        // Each control is checked twice on freshly built pages, first with its key deleted and
        // then with a value stored.
        store(c.key, std::nullopt);
        EXPECT_EQ(shown(c.find(open(c.page))), c.missingShows);
        store(c.key, c.stored);
        EXPECT_EQ(shown(c.find(open(c.page))), c.storedShows);
        // Showing stores nothing, not even a value brought into the control's range.
        EXPECT_EQ(config().readInteger(c.key, -1000), c.stored);
    }
}

TEST_F(PlayerPagesTest, AChangeIsStoredAtOnce) {
    for (const Control& c : kControls) {
        // The slider stores only on mouse release, which DraggingTheTransparency covers.
        if (c.key.section == u"Tray" && c.key.name == u"Transparent")
            continue; // stored when the mouse lets go (below)
        SCOPED_TRACE(c.name);
        // The starting value always differs from changedTo (taskbar 0 to 1, tray speed 1000 to
        // 20), so every change is a real one.
        store(c.key, c.stored);
        change(c.find(open(c.page)), c.changedTo);
        EXPECT_EQ(config().readInteger(c.key, -1000), c.changedTo);
    }
}

// The missing-key case shows that "add to current" is the default. With all three keys at 0, no
// button is checked.
TEST_F(PlayerPagesTest, TheOpenPlaylistChoiceIsOneOfThree) {
    const struct {
        std::optional<int> delCurr, modCurr, createNew;
        int checked; // 0 delete, 1 add, 2 create, -1 none
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 1},
        {1, 0, 0, 0},
        {0, 0, 1, 2},
        {0, 0, 0, -1},
    };
    // The keys are in the same order as the radio buttons below, so an index means the same choice
    // in both.
    const SettingKey keys[] = {setting::Playlist::DelCurr, setting::Playlist::ModCurr,
                               setting::Playlist::CreateNew};
    for (const auto& c : cases) {
        store(keys[0], c.delCurr);
        store(keys[1], c.modCurr);
        store(keys[2], c.createNew);
        // A fresh page is built for each case, because the stored keys are written just before it.
        TPlayerPlaylist* page = playlistPage();
        const QRadioButton* radios[] = {page->deleteCurrent(), page->addToCurrent(),
                                        page->createNew()};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radios[i]->isChecked(), i == c.checked) << i;
    }
    // A click makes its own key the one true, even over three true keys.
    for (const SettingKey key : keys)
        store(key, 1);
    TPlayerPlaylist* page = playlistPage();
    QRadioButton* radios[] = {page->deleteCurrent(), page->addToCurrent(), page->createNew()};
    // Clicking button 0 twice shows that clicking the button already checked still leaves exactly
    // one key at 1.
    for (int clicked : {2, 0, 0, 1}) {
        radios[clicked]->click();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(config().readInteger(keys[i], -1), i == clicked ? 1 : 0)
                << clicked << " " << i;
    }
}

TEST_F(PlayerPagesTest, GeneralPageSetsTheMainWindowsRunningStringAndTaskbarSpeed) {
    TPlayerGeneral* page = general();
    for (int item : {0, 1, 2, 3}) {
        page->animation()->setCurrentIndex(item);
        // The combo box index maps to the style of the same number: index 1 gives rsTop.
        EXPECT_EQ(mainRunString()->Style(), TQORRunStringStyle(item));
    }
    page->speed()->setValue(250);
    EXPECT_EQ(mainRunString()->Speed(), 250);
    page->taskbarSpeed()->setValue(777);
    EXPECT_EQ(main.taskbarScrollInterval(), 777);
    // The taskbar's speed is for a scrolling title only.
    page->taskbar()->click();
    EXPECT_FALSE(page->taskbarSpeed()->isEnabled());
    page->taskbar()->click();
    EXPECT_TRUE(page->taskbarSpeed()->isEnabled());
}

TEST_F(PlayerPagesTest, TheTaskbarBoxStopsOrStartsTheTitleOfThePlayingFile) {
    // Taskbar is written before the page is built, so the box starts checked.
    config().writeBool(u"RunString", u"Taskbar", true);
    const QString idleTitle = main.windowTitle();
    // Nothing plays: only the setting changes.
    TPlayerGeneral* page = general();
    ASSERT_TRUE(page->taskbar()->isChecked());
    page->taskbar()->click();
    EXPECT_EQ(main.windowTitle(), idleTitle);
    EXPECT_FALSE(main.isTaskbarScrolling());
    EXPECT_FALSE(config().readBool(setting::RunString::Taskbar, true));
    page->taskbar()->click();
    EXPECT_FALSE(main.isTaskbarScrolling());
    EXPECT_EQ(main.windowTitle(), idleTitle);

    // The title scrolls only where it is seen: in the taskbar entry of a shown window.
    main.show();
    engine.playEntry(0, 0);
    ASSERT_TRUE(playing("a"));
    // A scrolling title ends in " *** ", so waiting for that suffix shows that scrolling has
    // begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.windowTitle().endsWith(" *** "); }))
        << main.windowTitle().toStdString();
    EXPECT_TRUE(main.isTaskbarScrolling());
    page = general();
    page->taskbar()->click();
    EXPECT_FALSE(main.isTaskbarScrolling());
    // When scrolling stops, the title becomes still as stillTaskbarTitle builds it: a name and the
    // file's time.
    EXPECT_EQ(main.windowTitle(), "a [00:20]");
    EXPECT_FALSE(config().readBool(setting::RunString::Taskbar, true));
    page->taskbar()->click();
    EXPECT_TRUE(main.isTaskbarScrolling());
    EXPECT_TRUE(config().readBool(setting::RunString::Taskbar, false));
}

CurrentTrackRecord record(QString artist, QString title, QString time, QString fileName,
                          bool netStream = false) {
    CurrentTrackRecord track;
    track.Artist = artist;
    track.Title = title;
    track.Time = time;
    track.FileName = fileName;
    track.NetStream = netStream;
    return track;
}

// An artist and a title are joined by " - ", and either one alone stands by itself. With neither,
// the file's name is used without its folder or extension. A net stream with no time gets no
// bracket.
TEST(StillTaskbarTitle, TitleAndForAFileItsTime) {
    const struct {
        CurrentTrackRecord track;
        QString title;
    } cases[] = {
        {record("Artist", "Song", "03:25", "/m/x.mp3"), "Artist - Song [03:25]"},
        {record("", "Song", "03:25", "/m/x.mp3"), "Song [03:25]"},
        {record("Artist", "", "03:25", "/m/x.mp3"), "Artist [03:25]"},
        {record("", "", "00:20", "/m/no tags.wav"), "no tags [00:20]"},
        {record("Radio", "Live", "", "http://radio/", true), "Radio - Live"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stillTaskbarTitle(c.track), c.title);
}

TEST_F(PlayerPagesTest, PlaylistPageSetsItemHeightAndLevelBarsOfThePlaylistWindow) {
    // The second tab copies the first tab's entries, so it has rows to measure.
    const int second = tabs.createTab(u"second"_s);
    tabs.list(second)->setEntries(tabs.list(0)->entries());
    playlist.show();
    // With track info a row is 30 pixels high, and without it 20.
    ASSERT_EQ(rowHeight(), 30);
    TPlayerPlaylist* page = playlistPage();
    page->showTrackInfo()->click();
    EXPECT_EQ(rowHeight(), 20);
    EXPECT_FALSE(playlist.delegate()->showTrackInfo());
    tabs.setActiveIndex(second); // every list, not only the one on show
    EXPECT_EQ(rowHeight(), 20);
    page->showTrackInfo()->click();
    EXPECT_EQ(rowHeight(), 30);

    // The list's left edge is recorded before the level bars are hidden, so the move can be
    // compared.
    const int listLeft = playlist.view()->x();
    page->showLevels()->click();
    EXPECT_FALSE(playlist.levelsShown());
    for (const QProgressBar* bar : playlist.findChildren<QProgressBar*>())
        EXPECT_FALSE(bar->isVisible());
    EXPECT_LT(playlist.view()->x(), listLeft); // the list takes their room
    page->showLevels()->click();
    EXPECT_TRUE(playlist.levelsShown());
    EXPECT_EQ(playlist.view()->x(), listLeft);
}

TEST_F(PlayerPagesTest, TrayPageChangesTheTrayWindowsOnceTheyExist) {
    // Before the player was ever in the tray there is nothing to change.
    TPlayerTray* page = tray();
    // Changes made before makeWindows create no tray windows.
    page->stayOnTop()->click();
    page->animation()->setCurrentIndex(1);
    EXPECT_EQ(trayMode().panel(), nullptr);

    trayMode().makeWindows();
    TrayPanel* panel = trayMode().panel();
    TrayRunStringWindow* runString = trayMode().runStringWindow();
    ASSERT_TRUE(panel && runString);
    panel->show();
    page = tray();
    // Changing a window's flags hides it in Qt, so the panel must be shown again after each
    // change. The running-string window was never shown and stays hidden.
    for (const bool onTop : {true, false, true}) {
        if (page->stayOnTop()->isChecked() != onTop)
            page->stayOnTop()->click();
        EXPECT_EQ(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_EQ(runString->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_TRUE(panel->isVisible()); // a shown window stays on show
        EXPECT_FALSE(runString->isVisible());
    }
    // Index 1 was already set before the windows existed, so only the other three are checked
    // here.
    for (int item : {0, 2, 3}) {
        page->animation()->setCurrentIndex(item);
        EXPECT_EQ(runString->runString()->Style(), TQORRunStringStyle(item));
    }
    page->speed()->setValue(400);
    EXPECT_EQ(runString->runString()->Speed(), 400);
}

TEST_F(PlayerPagesTest, DraggingTheTransparencyShowsItAndStoresItOnRelease) {
    config().writeInteger(setting::Tray::Transparent, 150);
    trayMode().makeWindows();
    options.show();
    TPlayerTray* page = tray();
    QSlider* slider = page->transparency();
    // The window must be exposed before the style can place the slider's handle.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    ASSERT_EQ(slider->value(), -150);

    // The handle's centre is taken from the style, so the press grabs the handle instead of paging
    // the slider.
    QStyleOptionSlider look;
    look.initFrom(slider);
    look.orientation = slider->orientation();
    look.minimum = slider->minimum();
    look.maximum = slider->maximum();
    look.sliderPosition = look.sliderValue = slider->value();
    const QPoint handle =
        slider->style()
            ->subControlRect(QStyle::CC_Slider, &look, QStyle::SC_SliderHandle, slider)
            .center();
    // The mouse moves in steps of 10 pixels, past the left end to x = -20, where the value stops
    // at the minimum, -255.
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    // Past the left end: fully opaque, 255.
    for (int x = handle.x(); x >= -20; x -= 10)
        QTest::mouseMove(slider, QPoint(x, handle.y()));
    EXPECT_EQ(slider->value(), -255);
    // Opacity is the negated value over 255: -255 gives 1.0 and 0 gives 0.0. While dragging, only
    // the windows change and the setting stays 150.
    EXPECT_EQ(trayMode().panel()->windowOpacity(), 1.0);
    EXPECT_EQ(trayMode().runStringWindow()->windowOpacity(), 1.0);
    EXPECT_EQ(config().readInteger(setting::Tray::Transparent, -1), 150);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-20, handle.y()));
    // On release the negated value, 255, is stored.
    EXPECT_EQ(config().readInteger(setting::Tray::Transparent, -1), 255);

    // The keys have no release to wait for.
    slider->setFocus();
    // End moves the slider to its maximum, 0, which is applied and stored at once.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(trayMode().panel()->windowOpacity(), 0.0);
    EXPECT_EQ(config().readInteger(setting::Tray::Transparent, -1), 0);
}

// A read-only bind mount in a private mount namespace stands for the CD the player once ran
// from: the pages store nothing there, and every change still takes effect.
TEST_F(PlayerPagesTest, OnAReadOnlyMediumChangesTakeEffectButAreNotStored) {
    const QString readOnly = test::readOnlyHome();
    // An empty result means this run is not the rerun. The test then starts itself again on the
    // read-only medium with these starting settings, and checks that the rerun passed and left the
    // folder as it was.
    if (readOnly.isEmpty()) {
        const test::ReadOnlyRerun rerun =
            test::rerunOnReadOnlyMedium("[RunString]\r\nAnimation=3\r\nTaskbar=1\r\n");
        if (!rerun.possible)
            GTEST_SKIP() << "no private mount namespace here";
        EXPECT_TRUE(rerun.passed) << rerun.output.toStdString();
        EXPECT_TRUE(rerun.folderUntouched);
        return;
    }
    // The writable folder is kept so that it can be set current again at the end.
    const ProgramFolder writable = ProgramFolder::current();
    ProgramFolder::setCurrent(
        ProgramFolder::resolve(readOnly, QFileInfo(test::playerBinary()).path()));
    // This is checked first, so that changes going unstored come from the read-only medium and not
    // from some other cause.
    ASSERT_TRUE(ProgramFolder::current().isReadOnly());

    TPlayerGeneral* page = general();
    page->animation()->setCurrentIndex(1);
    EXPECT_EQ(mainRunString()->Style(), rsTop);
    page->taskbarSpeed()->setValue(300);
    EXPECT_EQ(main.taskbarScrollInterval(), 300);
    page->taskbar()->click();
    EXPECT_FALSE(page->taskbarSpeed()->isEnabled());
    TPlayerPlaylist* playlistOptions = playlistPage();
    playlistOptions->showLevels()->click();
    EXPECT_FALSE(playlist.levelsShown());
    playlistOptions->createNew()->click();
    trayMode().makeWindows();
    TPlayerTray* trayOptions = tray();
    trayOptions->stayOnTop()->click();
    EXPECT_FALSE(trayMode().panel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    trayOptions->transparency()->setValue(-20);
    // A value of -20 gives an opacity of 20/255, even though nothing can be stored.
    EXPECT_EQ(trayMode().panel()->windowOpacity(), 20 / 255.0);

    // The writable folder is set back as current.
    ProgramFolder::setCurrent(writable);
}

} // namespace
