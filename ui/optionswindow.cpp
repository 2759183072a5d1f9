/*
 * Builds the options window. On the left is a scrolling bar of three collapsible groups, each
 * opening a column of page buttons; on the right is one page at a time, created anew from the
 * shared context on each button click and faded in. Opening a group builds its buttons from the
 * kButtons table, and closing it deletes them. A page replaced by another is hidden at once and
 * deleted only once no nested event loop is running. The first show centres the window with the
 * System group open and its general page built. The shared options command shows and raises it.
 */
#include "ui/optionswindow.h"

#include "core/language.h"
#include "ui/fileassociationpage.h"
#include "ui/interfacelang.h"
#include "ui/interfaceskins.h"
#include "ui/mainwindow.h"
#include "ui/playeractions.h"
#include "ui/playergeneral.h"
#include "ui/playerhotkeys.h"
#include "ui/playerplaylist.h"
#include "ui/playertray.h"
#include "ui/playlistwindow.h"
#include "ui/qorxpage.h"
#include "ui/systemconnection.h"
#include "ui/systemgeneral.h"
#include "ui/systemqorupdate.h"

#include <QAction>
#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <utility>

namespace qor {

namespace {

using Group = TForm4::Group;
using PageId = TForm4::PageId;

// A button of the bar: the page it builds, its group and its caption (a fixed one where the
// language file has none).
struct PageButton {
    PageId page;
    Group group;
    // Null only for QORX, whose button gets the fixed text "QORX" in setGroupOpen.
    const TextKey* caption;
    // Names the button, and with "Page" appended, the page widget it builds.
    const char* objectName;
};

// The order here is the order of the buttons in each group's column. Each PageId appears exactly
// once, which buttonOf relies on.
constexpr PageButton kButtons[] = {
    {PageId::SystemGeneral, Group::System, &texts::Options::General, "SystemGeneral"},
    {PageId::SystemConnection, Group::System, &texts::Options::ConnectionParams,
     "SystemConnection"},
    {PageId::SystemQORUpdate, Group::System, &texts::Options::Updates, "SystemQORUpdate"},
    {PageId::QORX, Group::System, nullptr, "QORX"},
    {PageId::PlayerGeneral, Group::Player, &texts::Options::General, "PlayerGeneral"},
    {PageId::PlayerPlaylist, Group::Player, &texts::Playlist::Playlist, "PlayerPlaylist"},
    {PageId::PlayerHotKeys, Group::Player, &texts::Options::HotKeys, "PlayerHotKeys"},
    {PageId::PlayerFileAssociation, Group::Player, &texts::Options::FilesAssociation,
     "PlayerFileAssociation"},
    {PageId::PlayerTray, Group::Player, &texts::Options::Tray, "PlayerTray"},
    {PageId::InterfaceSkins, Group::Interface, &texts::Options::Skins, "InterfaceSkins"},
    {PageId::InterfaceLang, Group::Interface, &texts::Options::Language, "InterfaceLang"},
};

// Indexed by the Group value, as kGroupFrames and m_groups are; the constructor turns indexes 0, 1
// and 2 into groups, so all three must follow the same order.
constexpr const TextKey* kGroupCaptions[] = {&texts::Options::System, &texts::Options::Player,
                                             &texts::Options::Interface};
constexpr const char* kGroupFrames[] = {"TSystemFrame", "TPlayerFrame", "TInterfaceFrame"};

// Linear search over the table. A page that is not in it must never be asked for.
const PageButton& buttonOf(PageId page) {
    for (const PageButton& button : kButtons)
        if (button.page == page)
            return button;
    Q_UNREACHABLE();
}

// Every page is given the context except the hotkeys page, which takes only its parent. Placing
// and showing the page are left to the caller.
QWidget* createPage(PageId page, const OptionsContext& context, QWidget* parent) {
    switch (page) {
    case PageId::SystemGeneral:
        return new TSystemGeneral(context, parent);
    case PageId::SystemConnection:
        return new TSystemConnection(context, parent);
    case PageId::SystemQORUpdate:
        return new TSystemQORUpdate(context, parent);
    case PageId::PlayerGeneral:
        return new TPlayerGeneral(context, parent);
    case PageId::PlayerPlaylist:
        return new TPlayerPlaylist(context, parent);
    case PageId::PlayerHotKeys:
        return new TPlayerHotKeys(parent);
    case PageId::PlayerTray:
        return new TPlayerTray(context, parent);
    case PageId::InterfaceSkins:
        return new TInterfaceSkins(context, parent);
    case PageId::InterfaceLang:
        return new TInterfaceLang(context, parent);
    case PageId::QORX:
        return new TQORX(context, parent);
    case PageId::PlayerFileAssociation:
        return new TPlayerFileAssociation(context, parent);
    }
    Q_UNREACHABLE();
}

} // namespace

TForm4::TForm4(const OptionsContext& context, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_context(context)
    , m_barLayout(nullptr) {
    setObjectName(QStringLiteral("TForm4"));
    setFixedSize(kClientSize + QSize(0, kClientTop));

    // With every group open the buttons are taller than the bar: it scrolls.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("OptionsBar"));
    scroller->setGeometry(kBar);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable to the scroller, so the bar area keeps its width. With horizontal scrolling off,
    // only vertical scrolling is left as groups open.
    scroller->setWidgetResizable(true);
    auto* barArea = new QWidget(scroller);
    scroller->setWidget(barArea);
    m_barLayout = new QVBoxLayout(barArea);
    m_barLayout->setContentsMargins({});
    m_barLayout->setSpacing(2);
    // One checkable caption per group. Captions get no text here; retranslateCaptions fills them
    // in when the window shows.
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        auto* caption = new QToolButton(barArea);
        caption->setObjectName(QString::fromLatin1(kGroupFrames[i]) + QStringLiteral("Caption"));
        caption->setCheckable(true);
        caption->setAutoRaise(true);
        caption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        caption->setArrowType(Qt::RightArrow);
        caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        // The loop index becomes the group, so a click passes the caption's new checked state to
        // open or close that group.
        const auto group = Group(i);
        connect(caption, &QToolButton::clicked, this,
                [this, group](bool open) { setGroupOpen(group, open); });
        m_barLayout->addWidget(caption);
        m_groups[i].caption = caption;
    }
    // The stretch keeps captions and open frames packed at the top. Frames are inserted just below
    // their caption, above the stretch.
    m_barLayout->addStretch();
    // The captions come from the language file when the window shows, not at start-up.
    // The main menu, the tray menu, the main window's button and the hotkey share the command.
    connect(m_context.mainWindow.actions().options, &QAction::triggered, this,
            &TForm4::showOptions);
    SkinWindowFrame::attach(*this, m_context.skins, QStringLiteral("OPTN_TITLE"), false);
}

TForm4::~TForm4() = default;

bool TForm4::isGroupOpen(Group group) const {
    return bar(group).frame != nullptr;
}

void TForm4::setGroupOpen(Group group, bool open) {
    GroupBar& groupBar = bar(group);
    // The check and arrow are set before the early return, so even a call that changes nothing
    // brings the caption back in line with the requested state.
    groupBar.caption->setChecked(open);
    groupBar.caption->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    if (open == isGroupOpen(group))
        return;
    if (!open) {
        // The frame owns its buttons and its button group, so deleting it frees them all. The
        // pointers are cleared so that isGroupOpen reads closed.
        delete groupBar.frame;
        groupBar.frame = nullptr;
        groupBar.buttons = nullptr;
        return;
    }
    auto* frame = new QWidget(groupBar.caption->parentWidget());
    frame->setObjectName(QString::fromLatin1(kGroupFrames[std::size_t(group)]));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 0, 0, 2);
    column->setSpacing(0);
    auto* buttons = new QButtonGroup(frame);
    buttons->setExclusive(true);
    // Button texts are read from the language file each time a group opens, so a reopened group
    // shows the current language.
    const LanguageFile language;
    for (const PageButton& entry : kButtons) {
        if (entry.group != group)
            continue;
        auto* button = new QToolButton(frame);
        button->setObjectName(QString::fromLatin1(entry.objectName));
        button->setText(entry.caption ? language.text(*entry.caption) : QStringLiteral("QORX"));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The language button can only be clicked while languagePresence reports languages
        // present.
        if (entry.page == PageId::InterfaceLang)
            button->setEnabled(languagePresence().languagesPresent);
        // When a group is reopened, the button of the page still shown comes back checked.
        button->setChecked(m_page && m_pageId == entry.page);
        // The page id is also the button's id in the group, which is how pageButton finds it.
        buttons->addButton(button, int(entry.page));
        column->addWidget(button);
        const PageId page = entry.page;
        connect(button, &QToolButton::clicked, this, [this, page] { buildPage(page); });
    }
    groupBar.frame = frame;
    groupBar.buttons = buttons;
    m_barLayout->insertWidget(m_barLayout->indexOf(groupBar.caption) + 1, frame);
}

QAbstractButton* TForm4::groupCaption(Group group) const {
    return bar(group).caption;
}

QAbstractButton* TForm4::pageButton(PageId page) const {
    const GroupBar& groupBar = bar(buttonOf(page).group);
    // Null while the page's group is closed; buildPage then simply checks no button.
    return groupBar.buttons ? groupBar.buttons->button(int(page)) : nullptr;
}

void TForm4::showOptions() {
    show();
    raise();
    activateWindow();
}

// A page is never reused. Clicking the shown page's button again builds a fresh page and gives the
// old one up.
void TForm4::buildPage(PageId page) {
    if (QAbstractButton* button = pageButton(page))
        button->setChecked(true);
    if (m_page) {
        m_page->hide();
        m_givenUp.append(m_page);
        m_page = nullptr;
        freeGivenUpPages();
    }
    // A fade still running belongs to the page just given up. Stopping it also deletes it, because
    // it was started with DeleteWhenStopped.
    if (m_showAnimation)
        m_showAnimation->stop();
    m_pageId = page;
    QWidget* created = createPage(page, m_context, this);
    created->setObjectName(QString::fromLatin1(buttonOf(page).objectName) + QStringLiteral("Page"));
    created->hide();
    // The page sits right of the bar, as tall as it, and fills the width up to 12 pixels short of
    // the window's right edge.
    created->setGeometry(kBar.x() + kBar.width(), kBar.y(), width() - kBar.width() - kBar.x() - 12,
                         kBar.height());
    m_page = created;
    showPageAnimated(created);
}

void TForm4::freeGivenUpPages() {
    // Pages run message boxes, keyring requests and stream openings, each a nested event loop
    // in which the user may click another button; the page's widgets are then still below on
    // the stack. A page given up is hidden at once and freed only once control is back in the
    // outermost loop.
    if (QThread::currentThread()->loopLevel() > 1) {
        // Tried again every kRetryFreeingMs until the loop level is back to 1. Pages given up in
        // the meantime wait in the same list.
        QTimer::singleShot(kRetryFreeingMs, this, &TForm4::freeGivenUpPages);
        return;
    }
    // The list is taken and emptied in one step. QPointer skips pages already deleted, and
    // deleteLater leaves the deletion to the event loop.
    for (const QPointer<QWidget>& page : std::exchange(m_givenUp, {}))
        if (page)
            page->deleteLater();
}

void TForm4::showPageAnimated(QWidget* page) {
    // The page fades in as the skin shows its pages; nothing is left of the effect afterwards,
    // so the page draws as fast as any other widget. It starts faint rather than invisible:
    // Qt leaves a fully transparent widget out of the window's painting and does not bring it
    // back as the opacity rises.
    constexpr qreal kFirstOpacity = 0.01;
    // The effect is the page's child. setGraphicsEffect(nullptr) at the end of the animation
    // deletes it.
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(kFirstOpacity);
    page->setGraphicsEffect(effect);
    page->show();
    // Parented to the page so it goes with it. m_showAnimation lets buildPage stop it if the page
    // is replaced mid-fade.
    auto* animation = new QVariantAnimation(page);
    animation->setDuration(kShowAnimationMs);
    animation->setStartValue(kFirstOpacity);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, page,
            [page] { page->setGraphicsEffect(nullptr); });
    m_showAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Only the window title and the group captions change here; page buttons take their text when
// their group opens.
void TForm4::retranslateCaptions() {
    const LanguageFile language;
    setWindowTitle(language.text(texts::Options::Options));
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        m_groups[i].caption->setText(language.text(*kGroupCaptions[i]));
}

void TForm4::showEvent(QShowEvent* event) {
    // Run on every show, so a language chosen since the last show appears on the captions.
    retranslateCaptions();
    // Only the first show centres the window on the primary screen's available area and picks a
    // page. Later shows keep the position and the page.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        // The group is opened before buildPage, so that pageButton finds the general page's button
        // to check.
        setGroupOpen(Group::System, true);
        buildPage(PageId::SystemGeneral);
    }
    QWidget::showEvent(event);
}

void TForm4::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The window manager may have let this window cover the player's; they go back on top.
    if (!event->spontaneous() && m_context.mainWindow.actions().stayOnTop->isChecked()) {
        m_context.mainWindow.raise();
        if (m_context.playlistWindow.isVisible())
            m_context.playlistWindow.raise();
    }
}

} // namespace qor
