#include "core/config.h"
#include "options/hotkeys.h"
#include "testsupport.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::hotkeys;

namespace {

TEST(HotKeys, TheTable) {
    ASSERT_EQ(actions().size(), std::size_t(kActionCount));
    QSet<QString> keys;
    for (std::size_t i = 0; i < actions().size(); ++i) {
        EXPECT_EQ(int(actions()[i].action), int(i));
        keys.insert(QString::fromLatin1(actions()[i].settingsKey));
    }
    EXPECT_EQ(keys.size(), kActionCount);
    EXPECT_EQ(row(Action::PlayPause).settingsKey, std::string("Play/Pause"));
    EXPECT_EQ(row(Action::TimeShiftPlus).defaultKey, 39);
    EXPECT_EQ(QString::fromUtf8(row(Action::Mute).caption.defaultText), "Громкость (вкл/выкл)");
}

TEST(HotKeys, KeyTextsAndReadingThemBack) {
    struct Case {
        int shortcut;
        QString text;
        int readBack;
    };
    const Case cases[] = {
        {kShift | kCtrl | 'A', "Shift+Ctrl+A", 24641}, // Ctrl+Shift+A, prefixes in order
        {kCtrl | 'P', "Ctrl+P", 16464},
        {8, "BkSp", 8},
        {13, "Enter", 13},
        {123, "F12", 123},
        {135, "F24", 135},
        {101, "5", '5'}, // the number pad's 5 is the plain 5
        {kAlt | 46, "Alt+Del", kAlt | 46},
        {kShift, "", 0},    // a modifier alone has no name: the row is cleared
        {kCtrl | 7, "", 0}, // an unnamed code
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyText(c.shortcut), c.text) << c.shortcut;
        EXPECT_EQ(shortcutFromText(keyText(c.shortcut)), c.readBack) << c.shortcut;
    }
    EXPECT_EQ(shortcutFromText(u"ctrl+shift+a"), 24641);
    EXPECT_EQ(shortcutFromText(u"^P"), 16464);
    EXPECT_EQ(shortcutFromText(u"Shift+"), 0);
    EXPECT_EQ(shortcutFromText(u"Nonsense"), 0);
    // Other keys take the desktop's name, which reads back to the same code.
    const int comma = virtualKey(Qt::Key_Comma);
    ASSERT_EQ(comma, 188);
    EXPECT_FALSE(keyText(comma).isEmpty());
    EXPECT_EQ(shortcutFromText(keyText(comma)), comma);
}

TEST(HotKeys, QtKeysAsVirtualKeys) {
    EXPECT_EQ(shortcutOf(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier), 24641);
    EXPECT_EQ(shortcutOf(Qt::Key_Space, Qt::NoModifier), 32);
    EXPECT_EQ(shortcutOf(Qt::Key_Enter, Qt::KeypadModifier), 13);
    EXPECT_EQ(shortcutOf(Qt::Key_5, Qt::KeypadModifier), 101);
    EXPECT_EQ(shortcutOf(Qt::Key_F1, Qt::AltModifier), kAlt | 112);
    EXPECT_EQ(shortcutOf(Qt::Key_Left, Qt::NoModifier), 37);
    EXPECT_EQ(shortcutOf(Qt::Key_Shift, Qt::ShiftModifier), kShift); // no key of its own
    EXPECT_EQ(shortcutOf(Qt::Key_MediaTogglePlayPause, Qt::NoModifier), 179);
}

TEST(HotKeys, DispatchTakesTheFirstBoundActionAndNeverZero) {
    test::TempHome home;
    // Without a HotKeys section the defaults hold.
    EXPECT_EQ(dispatchedAction(32), Action::PlayPause);
    EXPECT_EQ(dispatchedAction(13), Action::Play);
    EXPECT_EQ(dispatchedAction('N'), Action::NextTrack);
    EXPECT_EQ(dispatchedAction(0), std::nullopt);
    EXPECT_EQ(dispatchedAction(39), std::nullopt); // the time shift seeks after the dispatch
    // Two actions on one key: the earlier in the dispatch order runs.
    IniFile settings = config();
    settings.writeInteger(u"HotKeys", u"Stop", 78);
    EXPECT_EQ(dispatchedAction(78), Action::NextTrack);
    settings.writeInteger(u"HotKeys", u"ChangeVis", kCtrl | 'V');
    EXPECT_EQ(dispatchedAction(kCtrl | 'V'), Action::ChangeVis);
    settings.writeString(u"HotKeys", u"Mute", u"garbage");
    EXPECT_EQ(binding(Action::Mute), 77);
}

} // namespace
