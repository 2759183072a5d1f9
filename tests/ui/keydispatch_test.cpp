// The keyboard: key presses on the real windows, playing generated tracks to a silent output.
#include "options/hotkeys.h"
#include "playerfixture.h"
#include "sound/soundstream.h"
#include "ui/keydispatch.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

using namespace qor;

namespace {

class KeyDispatchTest : public test::PlayerFixture {
protected:
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // As the window system delivers it; keyClick knows no media keys.
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&main, &down);
    }
    void bind(const char* action, int shortcut) {
        config().writeInteger(u"HotKeys", QString::fromLatin1(action), shortcut);
    }
    int position() const { return engine.stream() ? engine.stream()->timeMs() : -1; }

    PlaylistWindow playlist{engine, state, tabs, main.actions(), skins};
    KeyDispatch keys{main, playlist, engine, tabs};
};

TEST_F(KeyDispatchTest, TransportKeys) {
    TrackList& list = *tabs.list(0);
    // Enter plays the selected line, and only when exactly one is selected.
    list.selectAll();
    press(Qt::Key_Return);
    EXPECT_FALSE(QTest::qWaitFor([&] { return engine.stream() != nullptr; }, 300));
    list.selectNone();
    list.setCurrentRow(1);
    list.select(1);
    press(Qt::Key_Return);
    ASSERT_TRUE(playing("b"));

    // Space pauses and goes on.
    press(Qt::Key_Space);
    EXPECT_TRUE(engine.isPaused());
    press(Qt::Key_Space);
    EXPECT_FALSE(engine.isPaused());

    press(Qt::Key_N);
    EXPECT_TRUE(playing("c"));
    press(Qt::Key_B);
    EXPECT_TRUE(playing("b"));
    // The keyboard's media keys, when no desktop service took them first.
    press(Qt::Key_MediaPlay);
    EXPECT_TRUE(engine.isPaused());
    press(Qt::Key_MediaTogglePlayPause);
    EXPECT_FALSE(engine.isPaused());
    press(Qt::Key_MediaNext);
    EXPECT_TRUE(playing("c"));
    press(Qt::Key_MediaPrevious);
    EXPECT_TRUE(playing("b"));

    // A custom key; the default it replaced does nothing now.
    bind("Play/Pause", hotkeys::kCtrl | 'P');
    press(Qt::Key_Space);
    EXPECT_FALSE(engine.isPaused());
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(engine.isPaused());

    // Two actions on one key: only the earlier in the dispatch runs (NextTrack before Stop).
    press(Qt::Key_P, Qt::ControlModifier);
    bind("Stop", 'N');
    press(Qt::Key_N);
    EXPECT_TRUE(playing("c"));
    bind("NextTrack", 0); // no key: N is Stop's alone now
    press(Qt::Key_N);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.stream() == nullptr; }));
}

TEST_F(KeyDispatchTest, StayOnTopKeyTogglesTheButton) {
    bind("StayOnTop", 'T');
    press(Qt::Key_T);
    EXPECT_TRUE(main.actions().stayOnTop->isChecked());
    EXPECT_TRUE(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    press(Qt::Key_T);
    EXPECT_FALSE(main.actions().stayOnTop->isChecked());
}

TEST_F(KeyDispatchTest, VolumeKeysStepByTheSetting) {
    main.setVolume(100);
    press(Qt::Key_U);
    EXPECT_EQ(main.volume(), 102); // the default step
    config().writeInteger(u"Volume", u"Step", 10);
    press(Qt::Key_Y);
    press(Qt::Key_Y);
    EXPECT_EQ(main.volume(), 82);
    press(Qt::Key_VolumeDown);
    EXPECT_EQ(main.volume(), 72);
    main.setVolume(250);
    press(Qt::Key_U);
    EXPECT_EQ(main.volume(), 255);
}

TEST_F(KeyDispatchTest, TimeShiftSeeksFilesOnly) {
    engine.playEntry(0, 0);
    ASSERT_TRUE(playing("a"));
    press(Qt::Key_Right); // no TimeShift value stored: 5 s
    EXPECT_GE(position(), 5000);
    EXPECT_LT(position(), 6500);

    config().writeInteger(u"TimeShift", u"Value", 2000);
    press(Qt::Key_Left);
    EXPECT_GE(position(), 3000);
    EXPECT_LT(position(), 4500);

    // A custom time-shift key also seeks, after whatever else the key does.
    bind("TimeShift+", hotkeys::kShift | 'N');
    press(Qt::Key_N, Qt::ShiftModifier);
    EXPECT_GE(position(), 5000);

    // A stream has no place to seek to.
    state.CurrentTrack.NetStream = true;
    const int before = position();
    press(Qt::Key_Left);
    EXPECT_GE(position(), before);
}

TEST_F(KeyDispatchTest, QuickSearchTypingIsLeftAlone) {
    playlist.show();
    QApplication::setActiveWindow(&playlist);
    playlist.searchBox()->setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == playlist.searchBox(); }));
    QTest::keyClicks(playlist.searchBox(), "nb u");
    EXPECT_EQ(engine.stream(), nullptr);
    EXPECT_EQ(main.volume(), 255);
    EXPECT_EQ(playlist.searchBox()->text(), "nb u");

    // The same keys anywhere else in the window are the player's.
    playlist.findChild<QListView*>()->setFocus();
    QTest::keyClick(playlist.findChild<QListView*>(), Qt::Key_Y);
    EXPECT_EQ(main.volume(), 253);
}

} // namespace
