// The options window offscreen: its groups of buttons, the page each builds, and the command
// that opens it.
#include "core/config.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "framedwindow.h"
#include "optionsfixture.h"
#include "ui/interfacelang.h"
#include "ui/interfaceskins.h"
#include "ui/playergeneral.h"
#include "ui/playerhotkeys.h"
#include "ui/playerplaylist.h"
#include "ui/playertray.h"
#include "ui/systemconnection.h"
#include "ui/systemgeneral.h"
#include "ui/systemqorupdate.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace qor;
using namespace Qt::StringLiterals;
using Group = TForm4::Group;
using PageId = TForm4::PageId;

namespace {

class OptionsWindowTest : public test::OptionsFixture {};

TEST_F(OptionsWindowTest, FirstShowLandsOnTheOutputPage) {
    EXPECT_EQ(options.currentPage(), nullptr);
    // The client area of its own size under the skin's title bar.
    EXPECT_EQ(options.size(), QSize(550, 288 + SkinWindowFrame::kTitleHeight));
    main.actions().options->trigger();
    ASSERT_TRUE(options.isVisible());
    EXPECT_EQ(options.windowTitle(), "Настройки");
    EXPECT_TRUE(options.isGroupOpen(Group::System));
    EXPECT_FALSE(options.isGroupOpen(Group::Player));
    EXPECT_FALSE(options.isGroupOpen(Group::Interface));
    ASSERT_TRUE(qobject_cast<TSystemGeneral*>(options.currentPage()));
    EXPECT_TRUE(options.pageButton(PageId::SystemGeneral)->isChecked());
    // Right of the bar, as high as it, 12 pixels short of the window's right edge.
    EXPECT_EQ(options.currentPage()->geometry(), QRect(191, 26, 347, 271));
    EXPECT_TRUE(options.currentPage()->isVisible());
    EXPECT_TRUE(test::wearsTitleBar(options, QStringLiteral("OPTN_TITLE"), false));

    // Later shows keep the page the user left.
    options.buildPage(PageId::PlayerTray);
    options.hide();
    options.showOptions();
    EXPECT_TRUE(qobject_cast<TPlayerTray*>(options.currentPage()));
}

TEST_F(OptionsWindowTest, EachButtonBuildsItsPageAndFreesTheOneBefore) {
    options.show();
    for (const Group group : {Group::System, Group::Player, Group::Interface})
        options.setGroupOpen(group, true);
    const struct {
        PageId id;
        QString caption;
        bool (*isOfClass)(QWidget*);
    } cases[] = {
        {PageId::SystemGeneral, "Общие",
         [](QWidget* w) { return bool(qobject_cast<TSystemGeneral*>(w)); }},
        {PageId::SystemConnection, "Параметры подключения",
         [](QWidget* w) { return bool(qobject_cast<TSystemConnection*>(w)); }},
        {PageId::SystemQORUpdate, "Обновления",
         [](QWidget* w) { return bool(qobject_cast<TSystemQORUpdate*>(w)); }},
        {PageId::QORX, "QORX", [](QWidget* w) { return w != nullptr; }},
        {PageId::PlayerGeneral, "Общие",
         [](QWidget* w) { return bool(qobject_cast<TPlayerGeneral*>(w)); }},
        {PageId::PlayerPlaylist, "Плейлист",
         [](QWidget* w) { return bool(qobject_cast<TPlayerPlaylist*>(w)); }},
        {PageId::PlayerHotKeys, "Горячие клавиши",
         [](QWidget* w) { return bool(qobject_cast<TPlayerHotKeys*>(w)); }},
        {PageId::PlayerFileAssociation, "Ассоциация файлов с QOR",
         [](QWidget* w) { return w != nullptr; }},
        {PageId::PlayerTray, "Трей",
         [](QWidget* w) { return bool(qobject_cast<TPlayerTray*>(w)); }},
        {PageId::InterfaceSkins, "Скины",
         [](QWidget* w) { return bool(qobject_cast<TInterfaceSkins*>(w)); }},
        {PageId::InterfaceLang, "Язык интерфейса",
         [](QWidget* w) { return bool(qobject_cast<TInterfaceLang*>(w)); }},
    };
    for (const auto& c : cases) {
        QAbstractButton* button = options.pageButton(c.id);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), c.caption);
        // The page on show, and clicking its button again: a fresh page each time.
        for (int click = 0; click < 2; ++click) {
            const QPointer<QWidget> before = options.currentPage();
            QTest::mouseClick(button, Qt::LeftButton);
            QWidget* page = options.currentPage();
            ASSERT_TRUE(page);
            EXPECT_NE(page, before.data());
            EXPECT_TRUE(c.isOfClass(page)) << c.caption.toStdString();
            EXPECT_EQ(options.currentPageId(), c.id);
            EXPECT_TRUE(button->isChecked());
            EXPECT_EQ(page->geometry(), QRect(191, 26, 347, 271));
            freeGivenUpPages();
            EXPECT_TRUE(before.isNull());
        }
    }
    // One button pressed per group: the last page's in its own, the others keep theirs.
    EXPECT_FALSE(options.pageButton(PageId::InterfaceSkins)->isChecked());
    EXPECT_TRUE(options.pageButton(PageId::PlayerTray)->isChecked());
    EXPECT_FALSE(options.pageButton(PageId::PlayerGeneral)->isChecked());
}

// A page's handler that waits (a message box, the keyring, a stream opening) runs a nested
// event loop, in which the user may click another button: the page hides at once but lives
// until the wait is over, since its widgets are still below on the stack.
TEST_F(OptionsWindowTest, APageWaitingInAHandlerOutlivesTheWait) {
    options.show();
    options.buildPage(PageId::SystemConnection);
    const QPointer<QWidget> waiting = options.currentPage();
    // The player's own event loop, and in it the wait of one of the page's handlers.
    QEventLoop player;
    QEventLoop wait;
    QTimer::singleShot(0, &player, [&] {
        QTimer::singleShot(1000, &player, &QEventLoop::quit);
        QTimer::singleShot(0, &wait, [&] {
            QTest::mouseClick(options.pageButton(PageId::SystemGeneral), Qt::LeftButton);
            EXPECT_FALSE(waiting->isVisible());
            QTest::qWait(300); // the events of the wait, timers included
            EXPECT_FALSE(waiting.isNull());
            wait.quit();
        });
        wait.exec();
        EXPECT_FALSE(waiting.isNull()); // the handler goes on after its wait
    });
    player.exec();
    EXPECT_TRUE(waiting.isNull());
    EXPECT_TRUE(qobject_cast<TSystemGeneral*>(options.currentPage()));
}

TEST_F(OptionsWindowTest, GroupsCloseAndOpenWithTheirButtonsCaptionedAfresh) {
    options.show();
    EXPECT_EQ(options.groupCaption(Group::Player)->text(), "Плеер");
    QTest::mouseClick(options.groupCaption(Group::Player), Qt::LeftButton);
    ASSERT_TRUE(options.isGroupOpen(Group::Player));
    QTest::mouseClick(options.groupCaption(Group::System), Qt::LeftButton);
    EXPECT_FALSE(options.isGroupOpen(Group::System));
    EXPECT_EQ(options.pageButton(PageId::SystemGeneral), nullptr);

    // Another language: captions change on the next show and buttons when a group opens.
    QDir().mkpath(ProgramFolder::current().searchPath(u"Language"_s).first());
    QFile file(ProgramFolder::current().searchPath(u"Language"_s).first() + u"/Test.lng"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Options]\nSystem=Sys\nPlayer=Play\nGeneral=Gen\n");
    file.close();
    config().writeString(u"Language", u"Current", u"Test.lng");
    options.hide();
    options.show();
    EXPECT_EQ(options.groupCaption(Group::System)->text(), "Sys");
    EXPECT_EQ(options.groupCaption(Group::Interface)->text(), "Интерфейс");
    EXPECT_EQ(options.pageButton(PageId::PlayerGeneral)->text(), "Общие");
    options.setGroupOpen(Group::System, true);
    EXPECT_EQ(options.pageButton(PageId::SystemGeneral)->text(), "Gen");
    // Reopened, the group's button of the page on show is pressed again.
    EXPECT_TRUE(options.pageButton(PageId::SystemGeneral)->isChecked());
}

TEST_F(OptionsWindowTest, NoLanguageFilesNoLanguagePage) {
    setLanguagePresence({false, false});
    options.setGroupOpen(Group::Interface, true);
    EXPECT_FALSE(options.pageButton(PageId::InterfaceLang)->isEnabled());
    EXPECT_TRUE(options.pageButton(PageId::InterfaceSkins)->isEnabled());
    setLanguagePresence({true, true});
    options.setGroupOpen(Group::Interface, false);
    options.setGroupOpen(Group::Interface, true);
    EXPECT_TRUE(options.pageButton(PageId::InterfaceLang)->isEnabled());
}

} // namespace
