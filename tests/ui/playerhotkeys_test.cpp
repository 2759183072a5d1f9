// The key page, offscreen: keys captured into the selected row and stored at once.
#include "core/config.h"
#include "options/hotkeys.h"
#include "testsupport.h"
#include "ui/playerhotkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Each test builds its own page after writing the settings it expects to see. Since home is
// declared before page, the page is destroyed first at the end of a test.
class PlayerHotKeysTest : public ::testing::Test {
protected:
    // Row 3 of the table is NextTrack, so ShowsTheTable finds this name in its third column.
    void SetUp() override { config().writeString(u"QORRC", u"NextTrack", u"KEY_NEXT"); }

    // The current item names the row that a captured key goes to. The click on that row's centre
    // is what brings focus to the capture field, which CapturesAndStoresAtOnce checks.
    void select(int row) {
        page->list()->setCurrentItem(page->list()->topLevelItem(row));
        // A click on the list hands the keys to the capture field.
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                          page->list()->visualItemRect(page->list()->topLevelItem(row)).center());
    }
    // Column 1 holds the key's text, so an empty string means the row has no key.
    QString keyColumn(int row) const { return page->list()->topLevelItem(row)->text(1); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key goes straight to the capture field, whichever widget has focus.
        QTest::keyClick(page->captureField(), Qt::Key(key), modifiers);
    }
    // The -1 default tells a missing setting apart from 0, which is what a cleared row stores.
    int stored(const char* key) const {
        return config().readInteger(u"HotKeys", QString::fromLatin1(key), -1);
    }

    test::TempHome home;
    std::unique_ptr<TPlayerHotKeys> page;
};

TEST_F(PlayerHotKeysTest, ShowsTheTable) {
    config().writeInteger(u"HotKeys", u"Stop", hotkeys::kCtrl | 'S');
    // The page is built only after Stop is written, so its row shows the stored Ctrl+S and not its
    // own key.
    page = std::make_unique<TPlayerHotKeys>();
    QTreeWidget& list = *page->list();
    ASSERT_EQ(list.topLevelItemCount(), 48);
    EXPECT_EQ(list.headerItem()->text(0), "Действие");
    EXPECT_EQ(list.headerItem()->text(2), "QOR RC");
    EXPECT_EQ(list.columnWidth(1), 57);
    EXPECT_EQ(list.topLevelItem(1)->text(0), "Проиграть/Приостановить");
    EXPECT_EQ(keyColumn(1), "Space");
    EXPECT_EQ(keyColumn(2), "Ctrl+S");
    EXPECT_EQ(keyColumn(8), "");
    EXPECT_EQ(list.topLevelItem(3)->text(2), "KEY_NEXT");

    // Making a row current, without any click, already shows that row's key in the capture field.
    list.setCurrentItem(list.topLevelItem(15));
    EXPECT_EQ(page->captureField()->text(), "Right");
}

TEST_F(PlayerHotKeysTest, CapturesAndStoresAtOnce) {
    page = std::make_unique<TPlayerHotKeys>();
    page->show();
    // Offscreen the window must be made active, or focus can never reach the capture field.
    QApplication::setActiveWindow(page.get());

    // Without a selected row a key is only shown.
    press(Qt::Key_Q);
    EXPECT_EQ(page->captureField()->text(), "Q");
    EXPECT_EQ(stored("OpenFile"), -1);

    select(17); // OpenFile
    ASSERT_EQ(QApplication::focusWidget(), page->captureField());
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(keyColumn(17), "Shift+Ctrl+A");
    // 24641 exceeds 'A' (65) by 24576, which is the part the two modifiers add to the stored
    // value.
    EXPECT_EQ(stored("OpenFile"), 24641);
    // Tab is a key like any other here.
    select(18);
    press(Qt::Key_Tab);
    EXPECT_EQ(keyColumn(18), "Tab");
    // With no modifier, the stored value is the key's character code: Tab is 9, and Return is 13
    // below.
    EXPECT_EQ(stored("OpenFolder"), 9);
    EXPECT_EQ(QApplication::focusWidget(), page->captureField());

    // A modifier alone clears the row; empty rows are never duplicates of each other.
    press(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(keyColumn(18), "");
    EXPECT_EQ(stored("OpenFolder"), 0);
    select(2);
    press(Qt::Key_Control, Qt::ControlModifier);
    // A second cleared row is not refused as a duplicate of row 18, so Stop is stored as 0.
    EXPECT_EQ(stored("Stop"), 0);

    // The number pad's 5 is stored as the plain 5.
    select(19);
    press(Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(keyColumn(19), "5");
    // '5' is stored as 53, the same value as the 5 on the main keyboard.
    EXPECT_EQ(stored("OpenURL"), '5');

    // Its own key again is fine.
    select(0);
    press(Qt::Key_Return);
    EXPECT_EQ(stored("Play"), 13);
}

TEST_F(PlayerHotKeysTest, AKeyOfAnotherActionIsRefused) {
    page = std::make_unique<TPlayerHotKeys>();
    page->show();
    QApplication::setActiveWindow(page.get());
    select(20); // OpenPls
    QString title, text;
    // The message box runs a modal loop inside press, and this timer fires in that loop, reads the
    // box and presses OK. If no box appears, title and text stay empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    press(Qt::Key_N); // NextTrack's
    EXPECT_EQ(title, "Горячие клавиши");
    EXPECT_EQ(text, "Данная горячая клавиша уже назначена действию \"Следующий трек\"");
    // The field still shows the refused key, but neither the row nor the setting changes: the
    // setting stays missing.
    EXPECT_EQ(page->captureField()->text(), "N");
    EXPECT_EQ(keyColumn(20), "");
    EXPECT_EQ(stored("OpenPls"), -1);
}

} // namespace
