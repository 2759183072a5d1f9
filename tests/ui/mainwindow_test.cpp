// The main window as a view: what it shows for what the engine tells it, offscreen.
#include "core/config.h"
#include "playback/playbackengine.h"
#include "playerfixture.h"
#include "playerparts.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "testsupport.h"
#include "ui/aboutwindow.h"
#include "ui/mainwindow.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"
#include "ui/traymode.h"
#include "widgets/minispectrum.h"
#include "widgets/runstring.h"
#include "widgets/skinbutton.h"
#include "widgets/skincells.h"
#include "widgets/skintrackbar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class MainWindowTest : public ::testing::Test, protected test::PlayerParts {
protected:
    static void SetUpTestSuite() { SoundLibrary::initialiseGStreamer(); }

    MainWindow& window(bool configCreated = false) {
        if (!m_window)
            m_window = std::make_unique<MainWindow>(engine, state, tabs, skins, configCreated);
        return *m_window;
    }
    SkinCells* cells(const char* name) {
        return window().findChild<SkinCells*>(QLatin1StringView(name));
    }
    SkinButton* button(const char* section) {
        return window().findChild<SkinButton*>(QLatin1StringView(section));
    }
    QString runningString() { return window().findChild<TQORRunString*>()->text(); }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, TimeDisplayElapsedAndRemaining) {
    MainWindow& w = window();
    w.setPositionEnabled(true);
    w.setPositionMaximum(70 * 60000);
    w.setPosition(61 * 60000 + 5000);
    EXPECT_EQ(cells("time")->sections(), QStringList({"6", "1", ":", "0", "5"}));
    EXPECT_EQ(cells("time")->cells()[1].width, 10);
    EXPECT_EQ(cells("percent")->sections(), QStringList({"S8", "S7", "S%", "CHECKBOX"}));
    EXPECT_EQ(w.trayTime(), "61:05/70:00");

    // A click on the time shows what is left; another goes back.
    QTest::mouseClick(cells("time"), Qt::LeftButton);
    EXPECT_TRUE(w.timeRemaining());
    EXPECT_EQ(cells("time")->sections(), QStringList({"0", "8", ":", "5", "5"}));
    QTest::mouseClick(cells("time"), Qt::LeftButton);
    EXPECT_FALSE(w.timeRemaining());

    // A stream has no length: the switch does nothing and the bar stays.
    state.CurrentTrack.NetStream = true;
    QTest::mouseClick(cells("time"), Qt::LeftButton);
    EXPECT_FALSE(w.timeRemaining());
    w.setPosition(5000);
    EXPECT_EQ(cells("time")->sections(), QStringList({"0", "0", ":", "0", "5"}));
    EXPECT_EQ(w.findChild<SkinTrackBar*>("position")->value(), 61 * 60000 + 5000);
    EXPECT_EQ(w.trayTime(), "00:05");
}

TEST_F(MainWindowTest, TrackIndicators) {
    MainWindow& w = window();
    CurrentTrackRecord track;
    track.Format = "mp3";
    track.Time = "03:21";
    track.Bitrate = "192";
    track.Samplerate = "44,1";
    w.showIndicators(track, true);
    EXPECT_EQ(cells("format")->sections(), QStringList({"MP3"}));
    EXPECT_EQ(cells("length")->sections(), QStringList({"S0", "S3", "S:", "S2", "S1"}));
    EXPECT_FALSE(cells("bitrate")->isHidden());
    EXPECT_EQ(cells("bitrate")->sections(), QStringList({"BS1", "BS9", "BS2"}));
    EXPECT_EQ(cells("bitrate")->cellsLeft(), (cells("bitrate")->width() - 12) / 2); // centred
    EXPECT_EQ(cells("sampleRate")->sections(), QStringList({"BS4", "BS4", "CHECKBOX", "BS1"}));

    track.Bitrate = "8";
    track.Samplerate.clear();
    w.showIndicators(track, true);
    EXPECT_TRUE(cells("bitrate")->isHidden());
    EXPECT_TRUE(cells("sampleRate")->isHidden());

    // OGG and MIDI files have no details to show.
    track.Bitrate = "128";
    track.Samplerate = "48";
    w.showIndicators(track, false);
    EXPECT_TRUE(cells("bitrate")->isHidden());
    EXPECT_TRUE(cells("sampleRate")->isHidden());

    w.resetDisplays();
    EXPECT_EQ(cells("time")->sections(), QStringList({"0", "0", ":", "0", "0"}));
    EXPECT_EQ(cells("format")->sections(), QStringList({"CHECKBOX"}));
    EXPECT_EQ(cells("percent")->sections(), QStringList({"S0", "S%", "CHECKBOX", "CHECKBOX"}));
}

TEST_F(MainWindowTest, PlayStateIconAndPauseButton) {
    MainWindow& w = window();
    w.show();
    w.showPlaying();
    EXPECT_EQ(cells("playState")->sections(), QStringList({"PLAY_ICON"}));
    EXPECT_EQ(cells("playState")->width(), 4);
    w.showPaused(false);
    EXPECT_EQ(cells("playState")->sections(), QStringList({"PAUSE_ICON"}));
    EXPECT_EQ(cells("playState")->width(), 6);
    // Stopped, nothing is drawn there: the skin has no picture for rest.
    w.showStopped();
    EXPECT_EQ(cells("playState")->sections(), QStringList({"CHECKBOX"}));
    w.showPauseButton(true);
    EXPECT_TRUE(button("PAUSE_BTN")->isVisible());
    EXPECT_FALSE(button("PLAY_BTN")->isVisible());
    EXPECT_EQ(button("PAUSE_BTN")->geometry(), button("PLAY_BTN")->geometry());
}

TEST_F(MainWindowTest, PlayModeIndicators) {
    MainWindow& w = window();
    w.show();
    QTest::mouseClick(button("MODE_ONE"), Qt::LeftButton);
    EXPECT_EQ(state.playMode, PlayMode::OneTrack);
    EXPECT_TRUE(button("MODE_ONE")->isChecked());
    EXPECT_EQ(runningString(), "Один трек");

    // Another mode takes over; the first one's indicator goes off.
    QTest::mouseClick(button("MODE_RANDOM"), Qt::LeftButton);
    EXPECT_EQ(state.playMode, PlayMode::Random);
    EXPECT_FALSE(button("MODE_ONE")->isChecked());
    EXPECT_TRUE(button("MODE_RANDOM")->isChecked());
    EXPECT_TRUE(w.actions().modes[3]->isChecked());
    EXPECT_EQ(runningString(), "Случайный порядок");

    // Clicking the lit one turns it off: plain order, or the queue's when it holds tracks.
    state.Ochered << QStringLiteral("/music/a.mp3|a|b|03:00|MP3|128|44,1|Stereo");
    QTest::mouseClick(button("MODE_RANDOM"), Qt::LeftButton);
    EXPECT_EQ(state.playMode, PlayMode::Normal);
    EXPECT_FALSE(button("MODE_RANDOM")->isChecked());
    EXPECT_EQ(runningString(), "Воспроизведение по очереди");

    // The menu's items and the indicators are one thing.
    w.actions().modes[1]->trigger();
    EXPECT_EQ(state.playMode, PlayMode::RepeatTrack);
    EXPECT_TRUE(button("MODE_REPEAT_TRACK")->isChecked());
}

TEST_F(MainWindowTest, VolumeHintAndMenuEnabling) {
    config().writeInteger(u"Volume", u"Last", 128);
    MainWindow& w = window();
    w.show();
    EXPECT_EQ(w.volume(), 128);
    EXPECT_EQ(w.findChild<SkinTrackBar*>("volume")->toolTip(), "Громкость: 50%");

    // Nothing plays and the list is empty: the transport items rest.
    QMenu* menu = w.actions().mainMenu();
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(w.actions().next->isEnabled());
    EXPECT_FALSE(w.actions().previous->isEnabled());
    EXPECT_FALSE(w.actions().stop->isEnabled());
    EXPECT_FALSE(w.actions().sortMenu()->isEnabled());
}

TEST_F(MainWindowTest, StayOnTopComesBackFromTheSettings) {
    config().writeBool(u"QOR", u"StayOnTop", true);
    MainWindow& w = window();
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(button("STAY_ON_TOP")->isChecked());
    QTest::mouseClick(button("STAY_ON_TOP"), Qt::LeftButton);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.exitSettings().stayOnTop);
}

TEST_F(MainWindowTest, AbsentVolumeReadsAsTheBarsMaximum) {
    EXPECT_EQ(window().volume(), 255); // 500, limited by the bar
}

TEST_F(MainWindowTest, FirstRunBoxOnceShown) {
    QString shownText;
    QTimer boxWatcher;
    boxWatcher.setInterval(10);
    QObject::connect(&boxWatcher, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownText = box->text();
            box->accept();
        }
    });
    boxWatcher.start();
    MainWindow& w = window(true);
    EXPECT_EQ(w.pos(), QPoint(335, 235));
    w.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shownText.isEmpty(); }, 5000));
    EXPECT_EQ(shownText, QStringLiteral("Configuration file has been created."));

    // Shown again (back from the tray), there is no box.
    shownText.clear();
    w.hide();
    w.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownText.isEmpty());
}

TEST_F(MainWindowTest, SkinShapesTheWindow) {
    MainWindow& w = window();
    w.show();
    EXPECT_FALSE(w.mask().isEmpty());
    EXPECT_FALSE(w.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(w.mask().contains(QPoint(165, 70)));
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(330, 140) * shot.devicePixelRatio());
}

TEST_F(MainWindowTest, OnlyTheFirstDroppedItemCounts) {
    MainWindow& w = window();
    w.show();
    QTemporaryDir music;
    QDir(music.path()).mkdir("album");
    for (const char* name : {"album/1.wav", "album/2.wav", "single.wav"})
        test::runTool("sox", {"-n", "-r", "8000", "-c", "1", music.filePath(name), "synth", "0.1",
                              "sine", "440"});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(music.filePath("album")),
                  QUrl::fromLocalFile(music.filePath("single.wav"))});
    QDragEnterEvent enter(QPoint(100, 60), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 60), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &drop);
    // The folder's files come through the adder's worker; the file after it is ignored.
    TrackList* list = tabs.currentList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->size() == 2; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(list->size(), 2);
    EXPECT_TRUE(list->entry(0).startsWith(music.filePath("album/1.wav") + "|"));
}

// The offscreen platform has no notification area: going to the tray minimises and says so,
// once, so the player is never hidden without a way back.
TEST_F(MainWindowTest, WithoutATrayGoingThereMinimises) {
    MainWindow& w = window();
    w.show();
    int boxes = 0;
    QTimer boxWatcher;
    boxWatcher.setInterval(10);
    QObject::connect(&boxWatcher, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->accept();
        }
    });
    boxWatcher.start();
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QTest::mouseClick(button("HTRAY_BTN"), Qt::LeftButton);
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(w.trayMode().isActive());
    EXPECT_EQ(boxes, 1);
    w.showNormal();
    QTest::mouseClick(button("HTRAY_BTN"), Qt::LeftButton);
    EXPECT_TRUE(w.isMinimized());
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(w.exitSettings().trayPanel); // never placed, nothing to note
}

// The menu shows its items enabled for the moment it opens; the buttons, keys and tray panel
// that share its actions keep working whatever it showed.
class MainMenuTest : public test::PlayerFixture {
protected:
    void openAndClose(QMenu* menu) {
        menu->popup(main.mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    }
    void click(const char* button) {
        QTest::mouseClick(main.findChild<SkinButton*>(QLatin1StringView(button)), Qt::LeftButton);
    }
};

TEST_F(MainMenuTest, OpenedWhileIdleLeavesTheTransportButtonsWorking) {
    main.show();
    PlayerActions& actions = main.actions();
    QMenu* menu = actions.mainMenu();
    // Idle with an empty list: while the menu shows, its transport items rest; once it has
    // gone, every shared action works again.
    const QStringList tracks = tabs.list(0)->entries();
    tabs.list(0)->setEntries({});
    ASSERT_NO_FATAL_FAILURE(openAndClose(menu));
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(actions.stop->isEnabled());
    Q_EMIT menu->aboutToHide();
    for (QAction* action : {actions.playPause, actions.stop, actions.next, actions.previous,
                            actions.trackInformation})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(actions.sortMenu()->isEnabled());

    // With tracks, still idle: the menu opens and closes, then the buttons drive playback.
    tabs.list(0)->setEntries(tracks);
    ASSERT_NO_FATAL_FAILURE(openAndClose(menu));
    engine.playEntry(0, 0);
    ASSERT_TRUE(playing("a"));
    const struct {
        const char* button;
        const char* then; // the track playing after the click; none when stopped
    } steps[] = {{"NEXT_BTN", "b"}, {"NEXT_BTN", "c"}, {"PREV_BTN", "b"}, {"STOP_BTN", nullptr}};
    for (const auto& step : steps) {
        click(step.button);
        if (step.then)
            EXPECT_TRUE(playing(step.then)) << step.button << " to " << step.then;
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !engine.isPlaying(); })) << step.button;
    }
}

TEST(AboutWindow, BuildText) {
    EXPECT_EQ(AboutWindow::buildText(), "Build 745 (22.09.2013)");
}

// The docked playlist window leaves with the minimised main window and comes back with it,
// however the main window comes back; a player closed meanwhile still notes it as shown.
class WindowsTogetherTest : public test::PlayerFixture {
protected:
    PlaylistWindow playlist{engine, state, tabs, main.actions(), skins};
};

TEST_F(WindowsTogetherTest, MinimisedTogetherAndBackTogether) {
    main.setPlaylistWindow(&playlist);
    main.show();
    playlist.show();
    QTest::mouseClick(main.findChild<SkinButton*>(QStringLiteral("MIN_BTN")), Qt::LeftButton);
    EXPECT_TRUE(main.isMinimized());
    EXPECT_FALSE(playlist.isVisible());
    EXPECT_EQ(main.exitSettings().playlistVisible, true);
    main.showNormal(); // as the window manager or the taskbar gives it back
    EXPECT_TRUE(playlist.isVisible());

    // A second copy started without a file brings a minimised player up.
    main.showMinimized();
    ASSERT_FALSE(playlist.isVisible());
    main.bringToFront();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(playlist.isVisible());

    // A playlist window the user had closed stays closed.
    playlist.hide();
    main.showMinimized();
    main.showNormal();
    EXPECT_FALSE(playlist.isVisible());
    EXPECT_EQ(main.exitSettings().playlistVisible, false);
}

// After a stop the window shows rest: no play-state icon and the needles back at zero,
// whatever the stop found (playing, paused, minimised, hidden in the tray, fading out).
class StopLookTest : public test::PlayerFixture {};

TEST_F(StopLookTest, IconAndNeedlesRestAfterAStop) {
    auto* meter = main.findChild<TMiniSpectrum*>();
    auto* icon = main.findChild<SkinCells*>(QStringLiteral("playState"));
    EXPECT_EQ(icon->sections(), QStringList({"CHECKBOX"})) << "idle at start";
    const struct {
        const char* before; // what happens just before the stop
        TSpectrumStyle style;
    } cases[] = {{"playing", ssVU},   {"playing", ssDoubleVU}, {"paused", ssDoubleVU},
                 {"minimised", ssVU}, {"hidden", ssVU},        {"fading", ssDoubleVU}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        main.showNormal();
        main.setVisualisationStyle(c.style);
        engine.playEntry(0, 0);
        ASSERT_TRUE(playing("a"));
        EXPECT_EQ(icon->sections(), QStringList({"PLAY_ICON"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return meter->needle(0) > 0.3f; }, 5000));
        const std::string_view before = c.before;
        if (before == "paused")
            engine.pause();
        else if (before == "minimised")
            main.showMinimized();
        else if (before == "hidden")
            main.hide();
        config().writeBool(u"Fading effect", u"General", before == "fading");
        engine.stop();
        EXPECT_EQ(icon->sections(), QStringList({"CHECKBOX"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !meter->isFalling(); }, 5000));
        EXPECT_EQ(meter->needle(0), 0.0f);
        if (c.style == ssDoubleVU) {
            EXPECT_EQ(meter->needle(1), 0.0f);
        }
        EXPECT_FALSE(meter->visualisationEnabled());
    }
}

} // namespace
