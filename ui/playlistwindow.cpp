/*
 * Implements the playlist window, a tool window that shows the active tab's TrackList in a list
 * view with a tab bar above it, level bars at its sides, and a row of menu buttons, a quick-search
 * box and a total time below it. PlaylistTabs signals keep the tab bar in step, and showList swaps
 * the view's model to the active list. It also wires that list's change signals to refresh the
 * playing row, the total and the search. buildMenus makes every menu item once and keeps it in
 * Items; retranslate fills their texts, and updateEnabling sets their state each time a menu
 * opens. Quick search runs in slices on the m_searchSlices timer, with its progress in
 * m_searching, so a long list never blocks the window.
 */
#include "ui/playlistwindow.h"

#include "core/config.h"
#include "core/language.h"
#include "playback/playbackengine.h"
#include "playback/trackinformation.h"
#include "playlist/entry.h"
#include "playlist/filedeletion.h"
#include "playlist/htmlexport.h"
#include "playlist/listediting.h"
#include "playlist/playlistmessages.h"
#include "playlist/playlisttabs.h"
#include "playlist/quicksearch.h"
#include "playlist/trackadder.h"
#include "playlist/tracklist.h"
#include "skin/skinmanager.h"
#include "sound/soundstream.h"
#include "ui/entrydragmover.h"
#include "ui/playeractions.h"
#include "ui/playlistwindowrules.h"
#include "ui/queuemanager.h"
#include "ui/tageditorwindow.h"
#include "ui/trackinfowindow.h"
#include "ui/trackitemdelegate.h"
#include "widgets/skinwindowframe.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

namespace qor {

namespace {

// Pixel sizes layOut places the tab bar, the level bars and the four buttons under the list with.
constexpr int kTabHeight = 25;
constexpr int kLevelWidth = 9;
constexpr int kButtonWidth = 32;
constexpr int kButtonHeight = 17;
// The list's part of the window, below the title bar: what QOR.ini's Width and Height keep, as
// they always have.
constexpr QSize kMinimumInside{330, 230};
// The whole window's minimum: the inside plus the skin frame's title bar, which layOut places
// everything below; with a title height of T the window is at least 330 by 230 + T.
constexpr QSize kMinimum = kMinimumInside + QSize(0, SkinWindowFrame::kTitleHeight);
// Point size given in the constructor to every control of the row under the list; kRowMargin is
// that row's gap from the window's left and right edges in layOut.
constexpr qreal kRowPointSize = 8;
constexpr int kRowMargin = 4;
// Title of this window's message boxes and input dialogs.
const QString kInputTitle = QStringLiteral("QOR Playlist");

} // namespace

// Every menu item the window makes, grouped so retranslate, updateEnabling and command reach them
// by role; buildMenus fills each pointer, so none may be read before it has run.
struct PlaylistWindow::Items {
    QAction* play;
    QAction* moveUp;
    QAction* moveDown;
    QAction* removeSelected;
    QAction* clear;
    QAction* removeMissing;
    QAction* removeDuplicates;
    QAction* removeFiles;
    QAction* selectAll;
    QAction* selectNone;
    QAction* invertSelection;
    QAction* exportHtml;
    QAction* queueManager;
    QAction* addToQueue;
    QAction* playQueue;
    QAction* removeFromQueue;
    QAction* clearQueue;
    // The add items carry the window's own texts; the commands are the main window's.
    QAction* addFiles;
    QAction* addFolder;
    QAction* addPlaylist;
    QAction* addUrl;
    QAction* newTab;
    QAction* loadTab;
    QAction* saveTab;
    QAction* renameTab;
    QAction* closeTab;
    QAction* deleteTab;
    // One checkable item per quick-search field, indexed by field number; setSearchField checks
    // one and the action group built in buildMenus unchecks the rest.
    std::array<QAction*, quicksearch::kFieldCount> searchFields;
};

PlaylistWindow::PlaylistWindow(PlaybackEngine& engine, PlayerState& state, PlaylistTabs& tabs,
                               PlayerActions& actions, const skin::SkinManager& skins,
                               QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
    , m_engine(engine)
    , m_state(state)
    , m_tabs(tabs)
    , m_actions(actions)
    , m_skins(skins)
    , m_tabBar(new QTabBar(this))
    , m_view(new QListView(this))
    , m_delegate(new TrackItemDelegate(this))
    , m_leftLevel(new QProgressBar(this))
    , m_rightLevel(new QProgressBar(this))
    , m_add(new QPushButton(this))
    , m_del(new QPushButton(QStringLiteral("Del"), this))
    , m_sort(new QPushButton(QStringLiteral("Sort"), this))
    , m_misc(new QPushButton(QStringLiteral("Misc"), this))
    , m_search(new QLineEdit(this))
    , m_next(new QPushButton(QStringLiteral(">>"), m_search))
    , m_total(new QLabel(this))
    , m_items(std::make_unique<Items>()) {
    // Made once here and shown by the queue manager item of the list menu.
    m_queueManager = new QueueManager(engine, state, skins, this);
    setObjectName(QStringLiteral("PlaylistWindow"));
    setMinimumSize(kMinimum);
    // Lets dragEnterEvent and dropEvent receive files dropped on the window.
    setAcceptDrops(true);
    m_add->setText(QStringLiteral("Add"));
    // The row under the list is as small as the list's own text, whatever the desktop's font
    // size: its width is the window's, and every text in it has to fit.
    QFont rowFont = font();
    rowFont.setPointSizeF(kRowPointSize);
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_add, m_del, m_sort, m_misc, m_search, m_next, m_total})
        control->setFont(rowFont);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Buttons take no focus, so a click on one leaves keyboard focus with the list or the search
    // box.
    for (QPushButton* button : {m_add, m_del, m_sort, m_misc, m_next}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setFlat(true);
    }
    // Bars run 0 to 100, the range setLevels clamps its values to.
    for (QProgressBar* level : {m_leftLevel, m_rightLevel}) {
        level->setOrientation(Qt::Vertical);
        level->setRange(0, 100);
        level->setValue(0);
        level->setTextVisible(false);
    }
    m_tabBar->setExpanding(false);
    m_tabBar->setDrawBase(false);
    // The tab bar and the view raise customContextMenuRequested instead of a menu of their own;
    // buildMenus connects those signals to the tab and list menus.
    m_tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setItemDelegate(m_delegate);
    // Uniform sizes make the view measure one row for all of them, which is why setShowTrackInfo
    // has to lay the items out again.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setMouseTracking(true);
    // eventFilter clears the search box whenever the list takes focus.
    m_view->installEventFilter(this);
    // A drag inside the view becomes a move of one entry in the current list; with no list,
    // nothing moves.
    connect(new EntryDragMover(m_view), &EntryDragMover::moveRequested, this,
            [this](int from, int to) {
                if (TrackList* l = list())
                    l->moveEntry(from, to);
            });
    // eventFilter decides on focus or click whether the box takes typing.
    m_search->installEventFilter(this);
    m_search->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delegate asks with the list it paints: only m_shown has a playing row, so any other list
    // gets -1 and no entry is marked.
    m_delegate->setPlayingRow(
        [this](const TrackList* shown) { return shown == m_shown ? m_playingRow : -1; });

    // The tab bar starts with one tab per playlist tab, in the same order, so an index means the
    // same tab in both.
    for (int i = 0; i < tabs.count(); ++i)
        m_tabBar->addTab(tabs.caption(i));
    m_tabBar->setCurrentIndex(tabs.activeIndex());
    // From here on the bar mirrors each insertion, removal, caption and change of active tab, and
    // a new active tab also has its list shown.
    connect(&tabs, &PlaylistTabs::tabInserted, this,
            [this](int index) { m_tabBar->insertTab(index, m_tabs.caption(index)); });
    connect(&tabs, &PlaylistTabs::tabRemoved, m_tabBar, &QTabBar::removeTab);
    connect(&tabs, &PlaylistTabs::captionChanged, this,
            [this](int index) { m_tabBar->setTabText(index, m_tabs.caption(index)); });
    connect(&tabs, &PlaylistTabs::activeChanged, this, [this](int index) {
        m_tabBar->setCurrentIndex(index);
        showList(index);
    });
    // A click on a tab makes it active. The index check ends the echo when activeChanged itself
    // moved the bar, and skips the -1 the bar reports once its last tab is gone.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_tabs.activeIndex())
            m_tabs.setActiveIndex(index);
    });
    // Plays the clicked row of the active tab, the list the view shows.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        m_engine.playEntry(m_tabs.activeIndex(), index.row());
    });
    connect(&tabs.adder(), &TrackAdder::pathsRefused, this, &PlaylistWindow::tellRefused);
    connect(&tabs, &PlaylistTabs::playlistsNotSaved, this,
            [this](const QStringList& captions) { tell(unsavedPlaylistsMessage(captions)); });
    connect(&tabs, &PlaylistTabs::playlistRefused, this,
            [this](const QString& path, PlaylistRefusal why) {
                tell(refusedPlaylistMessage(path, why));
            });
    // textEdited comes only from the user's typing, never from clear() or setText(), so clearing
    // the box starts no search.
    connect(m_search, &QLineEdit::textEdited, this, &PlaylistWindow::searchTyped);
    connect(m_next, &QPushButton::clicked, this, &PlaylistWindow::findNext);
    // Each timeout searches one more slice of the current list.
    connect(&m_searchSlices, &QTimer::timeout, this, &PlaylistWindow::searchSlice);
    connect(&skins, &skin::SkinManager::skinChanged, this, &PlaylistWindow::applySkin);

    // buildMenus has to run first: setSearchField and retranslate write to the items it makes.
    buildMenus();
    // The stored field is mapped through fieldFromSetting before its item is checked.
    setSearchField(config().readInteger(setting::Playlist::SrchBy, 0));
    m_delegate->setShowTrackInfo(config().readBool(setting::Playlist::ShowTrackInfo, true));
    const bool levels = config().readBool(setting::Playlist::ShowVU, true);
    m_leftLevel->setVisible(levels);
    m_rightLevel->setVisible(levels);
    applySkin();
    SkinWindowFrame::attach(*this, skins, QStringLiteral("PLS_TITLE"), true);
    retranslate();
    showList(tabs.activeIndex());
    // The resize reaches resizeEvent, which lays the controls out; restoreFromSettings may size
    // the window again later.
    resize(kMinimum);
}

PlaylistWindow::~PlaylistWindow() = default;

TForm8* PlaylistWindow::tagEditor() const {
    return m_tagEditor;
}

// The tabs' current list, which may be null; every command below checks it before use.
TrackList* PlaylistWindow::list() const {
    return m_tabs.currentList();
}

// Items start with empty texts that retranslate fills; the submenus are children of the menus that
// hold them, and the rest are children of the window.
void PlaylistWindow::buildMenus() {
    Items& it = *m_items;
    // Adds an empty item to the menu and runs slot, a lambda or a member of this window, when it
    // is triggered.
    const auto make = [this](QMenu* menu, const auto& slot) {
        QAction* action = menu->addAction(QString());
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_listMenu = new QMenu(this);
    m_addMenu = new QMenu(this);
    m_delMenu = new QMenu(this);
    m_removeMenu = new QMenu(m_delMenu);
    m_miscMenu = new QMenu(this);
    m_tabMenu = new QMenu(this);
    m_searchMenu = new QMenu(this);
    m_queueMenu = new QMenu(m_listMenu);

    // Items of this window's own with the texts the playlist window gives them, relayed as a
    // signal rather than through trigger(), which does nothing while another menu has left the
    // shared action disabled.
    const auto relay = [this](QMenu* menu, QAction* command) {
        QAction* action = menu->addAction(QString());
        connect(action, &QAction::triggered, command, &QAction::triggered);
        return action;
    };
    // The add items start the main window's open commands, with texts of this window's own.
    it.addFiles = relay(m_addMenu, m_actions.openFiles);
    it.addFolder = relay(m_addMenu, m_actions.openFolder);
    it.addPlaylist = relay(m_addMenu, m_actions.openPlaylist);
    it.addUrl = relay(m_addMenu, m_actions.openUrl);

    // Plays only when exactly one row is selected; no list or any other count does nothing.
    it.play = make(m_listMenu, [this] {
        if (TrackList* l = list(); l && l->selectedRows().size() == 1)
            m_engine.playEntry(m_tabs.activeIndex(), l->selectedRows().constFirst());
    });
    m_listMenu->addMenu(m_addMenu);
    m_listMenu->addMenu(m_queueMenu);
    it.queueManager = make(m_queueMenu, [this] {
        m_queueManager->show();
        m_queueManager->raise();
    });
    it.addToQueue = make(m_queueMenu, [this] { m_engine.addToQueue(); });
    it.playQueue = make(m_queueMenu, [this] { m_engine.startQueue(); });
    it.removeFromQueue = make(m_queueMenu, [this] { m_engine.removeFromQueue(); });
    it.clearQueue = make(m_queueMenu, [this] { m_engine.clearQueue(); });
    m_listMenu->addSeparator();
    it.removeSelected = make(m_listMenu, [this] {
        if (TrackList* l = list())
            l->removeSelected();
    });
    it.clear = make(m_listMenu, &PlaylistWindow::clearList);
    it.moveUp = make(m_listMenu, [this] {
        if (TrackList* l = list())
            l->moveCurrentUp();
    });
    it.moveDown = make(m_listMenu, [this] {
        if (TrackList* l = list())
            l->moveCurrentDown();
    });
    m_listMenu->addSeparator();
    // The shared sort and mode menus of PlayerActions appear inside this window's list menu as
    // well.
    m_listMenu->addMenu(m_actions.sortMenu());
    m_listMenu->addMenu(m_actions.modeMenu());
    m_listMenu->addAction(m_actions.trackInformation);
    // The shared track information item also opens this window's information, whichever menu
    // triggered it.
    connect(m_actions.trackInformation, &QAction::triggered, this,
            &PlaylistWindow::showTrackInformation);
    // The main window's queue manager item triggers this window's item, so both open the same
    // QueueManager.
    connect(m_actions.queueManager, &QAction::triggered, it.queueManager, &QAction::trigger);

    // The Del menu holds the very items of the list menu, so one enabling and one text serve both
    // menus.
    m_delMenu->addAction(it.removeSelected);
    m_delMenu->addAction(it.clear);
    m_delMenu->addMenu(m_removeMenu);
    // Rows whose file no longer exists are found through QFileInfo::exists and removed in one
    // call.
    it.removeMissing = make(m_removeMenu, [this] {
        if (TrackList* l = list())
            l->remove(listediting::missingFileRows(
                l->entries(), [](const QString& path) { return QFileInfo::exists(path); }));
    });
    // A million different entries take a second to compare: done off this thread.
    it.removeDuplicates =
        make(m_removeMenu, [this] { m_actions.sorter().removeDuplicates(list()); });
    it.removeFiles = make(m_removeMenu, &PlaylistWindow::deleteFiles);

    it.selectAll = make(m_miscMenu, [this] {
        if (TrackList* l = list())
            l->selectAll();
    });
    it.selectNone = make(m_miscMenu, [this] {
        if (TrackList* l = list())
            l->selectNone();
    });
    it.invertSelection = make(m_miscMenu, [this] {
        if (TrackList* l = list())
            l->invertSelection();
    });
    it.exportHtml = make(m_miscMenu, &PlaylistWindow::exportHtml);

    it.newTab = make(m_tabMenu, &PlaylistWindow::askNewPlaylist);
    it.loadTab = relay(m_tabMenu, m_actions.openPlaylist);
    it.saveTab = make(m_tabMenu, &PlaylistWindow::saveAs);
    it.renameTab = make(m_tabMenu, &PlaylistWindow::askRename);
    it.closeTab = make(m_tabMenu, [this] { closeActiveTab(false); });
    it.deleteTab = make(m_tabMenu, &PlaylistWindow::confirmDelete);

    // An action group is exclusive by default: checking one field unchecks the field checked
    // before.
    auto* fields = new QActionGroup(m_searchMenu);
    for (int i = 0; i < quicksearch::kFieldCount; ++i) {
        // A chosen field applies at once and is saved under SrchBy for the next start.
        QAction* field = make(m_searchMenu, [this, i] {
            setSearchField(i);
            config().writeInteger(setting::Playlist::SrchBy, i);
        });
        field->setCheckable(true);
        fields->addAction(field);
        it.searchFields[std::size_t(i)] = field;
    }

    // Enabling is worked out just before a menu opens, from the list and queue as they are then;
    // the remove and queue submenus open through the Del and list menus, which have already run
    // it.
    for (QMenu* menu : {m_listMenu, m_delMenu, m_miscMenu, m_tabMenu})
        connect(menu, &QMenu::aboutToShow, this, &PlaylistWindow::updateEnabling);
    connect(m_actions.sortMenu(), &QMenu::aboutToShow, this, &PlaylistWindow::updateEnabling);
    // A scroll area reports the click in viewport coordinates, so the point is mapped from the
    // viewport and not from the view.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_listMenu->popup(m_view->viewport()->mapToGlobal(at)); });
    connect(m_tabBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_tabMenu->popup(m_tabBar->mapToGlobal(at)); });
    connect(m_search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_searchMenu->popup(m_search->mapToGlobal(at)); });
    // Each button opens its menu where the mouse is, rather than under the button.
    const auto atMouse = [](QMenu* menu) { return [menu] { menu->popup(QCursor::pos()); }; };
    connect(m_add, &QPushButton::clicked, this, atMouse(m_addMenu));
    connect(m_del, &QPushButton::clicked, this, atMouse(m_delMenu));
    connect(m_sort, &QPushButton::clicked, this, atMouse(m_actions.sortMenu()));
    connect(m_misc, &QPushButton::clicked, this, atMouse(m_miscMenu));
}

// Looks up, by name, the items other code can reach; the table is rebuilt on every call, and an
// unknown name, such as "PlayQueue", gives nullptr.
QAction* PlaylistWindow::command(const char* name) const {
    const Items& it = *m_items;
    const QHash<QByteArray, QAction*> commands{
        {"MoveUp", it.moveUp},
        {"MoveDown", it.moveDown},
        {"DelSelected", it.removeSelected},
        {"ClearPls", it.clear},
        {"DelMissing", it.removeMissing},
        {"DelDuplicates", it.removeDuplicates},
        {"DelFromHard", it.removeFiles},
        {"SelAllTracks", it.selectAll},
        {"DelSelection", it.selectNone},
        {"InvSelection", it.invertSelection},
        {"QueueManager", it.queueManager},
        {"AddToQueue", it.addToQueue},
        {"DelFromQueue", it.removeFromQueue},
        {"ClearQueue", it.clearQueue},
    };
    return commands.value(QByteArray(name), nullptr);
}

// Reads the language file afresh on each call; it runs at construction and on every show, so a
// changed language appears the next time the window opens.
void PlaylistWindow::retranslate() {
    const LanguageFile language;
    using namespace texts;
    Items& it = *m_items;
    setWindowTitle(language.text(Main::Playlist));
    it.play->setText(language.text(Playlist::Play));
    m_addMenu->setTitle(language.text(Playlist::Add));
    it.addFiles->setText(language.text(Main::File));
    it.addFolder->setText(language.text(Main::Folder));
    it.addPlaylist->setText(language.text(Playlist::Playlist));
    it.addUrl->setText(language.text(NetStream::URL));
    m_queueMenu->setTitle(language.text(Playlist::Queue));
    it.queueManager->setText(language.text(Playlist::QueueManager));
    it.addToQueue->setText(language.text(Playlist::AddToQueue));
    it.playQueue->setText(language.text(Playlist::PlayQueue));
    it.removeFromQueue->setText(language.text(Playlist::DelFromQueue));
    it.clearQueue->setText(language.text(Playlist::ClearQueue));
    it.removeSelected->setText(language.text(Playlist::RemoveSel));
    it.clear->setText(language.text(Playlist::Clear));
    it.moveUp->setText(language.text(Playlist::MoveUp));
    it.moveDown->setText(language.text(Playlist::MoveDown));
    m_removeMenu->setTitle(language.text(Playlist::Remove));
    it.removeMissing->setText(language.text(Playlist::RemoveMissing));
    it.removeDuplicates->setText(language.text(Playlist::RemoveDuplicates));
    it.removeFiles->setText(language.text(Playlist::RemovePhys));
    it.selectAll->setText(language.text(Playlist::SelectAll));
    it.selectNone->setText(language.text(Playlist::SelectNone));
    it.invertSelection->setText(language.text(Playlist::InvertSelection));
    it.exportHtml->setText(language.text(Playlist::GenerateHTML));
    it.newTab->setText(language.text(Playlist::NewPlaylist));
    it.loadTab->setText(language.text(Playlist::LoadPlaylist));
    it.saveTab->setText(language.text(Playlist::SavePlaylist));
    it.renameTab->setText(language.text(Playlist::RenamePlaylist));
    it.closeTab->setText(language.text(Playlist::ClosePlaylist));
    it.deleteTab->setText(language.text(Playlist::DeletePlaylist));
    // Texts in field order: entry i names searchFields[i].
    const std::array fieldTexts{Playlist::SrchByTags,    Playlist::SrchByArtist,
                                Playlist::SrchByTitle,   Playlist::SrchByFileName,
                                Playlist::SrchByTime,    Playlist::SrchByFormat,
                                Playlist::SrchByBitrate, Playlist::SrchBySamplerate};
    for (std::size_t i = 0; i < fieldTexts.size(); ++i)
        it.searchFields[i]->setText(language.text(fieldTexts[i]));
    m_search->setPlaceholderText(language.text(Playlist::QuickSrch));
    m_search->setToolTip(language.text(Playlist::Search));
    m_total->setToolTip(language.text(Playlist::AllTimeHint));
    m_delegate->setNoInfoText(language.text(Playlist::NoInfo));
}

// An invalid highlight colour leaves the delegate's playing colour as it was; the viewport is
// repainted either way.
void PlaylistWindow::applySkin() {
    // The window's other colours are the application palette the skin style gives every
    // window; only the playing entry's colour has no palette role.
    TrackItemDelegate::Colors colors = m_delegate->colors();
    const QColor playing = m_skins.highlightText();
    if (playing.isValid())
        colors.playing = playing;
    m_delegate->setColors(colors);
    m_view->viewport()->update();
}

// Switches the view to the list at index and returns early when that is the list already shown,
// null included. Before leaving the old list, it stores the view's top row in the tabs, so a later
// switch back scrolls there, and drops every connection from that list to this window.
void PlaylistWindow::showList(int index) {
    TrackList* shown = m_tabs.list(index);
    if (shown == m_shown)
        return;
    if (m_shown) {
        const int previous = m_tabs.indexOf(m_shown);
        // The row at the view's top left corner, or -1 when no row is there.
        if (previous >= 0)
            m_tabs.setTopIndex(previous, m_view->indexAt(QPoint(1, 1)).row());
        disconnect(m_shown, nullptr, this, nullptr);
    }
    m_shown = shown;
    // A search of the old list must not go on into the new one.
    m_searchSlices.stop();
    // setModel makes the view a selection model of its own, and setSelectionModel leaves the
    // one it replaces alive and connected to its list: only the list's own may remain.
    m_view->setModel(shown);
    if (shown)
        m_view->setSelectionModel(shown->selectionModel());
    for (QItemSelectionModel* made :
         m_view->findChildren<QItemSelectionModel*>(Qt::FindDirectChildrenOnly))
        if (made != m_view->selectionModel())
            delete made;
    // With no list the view stays empty and nothing is connected.
    if (!shown)
        return;
    // Any change of the entries may move the playing entry and changes the total.
    const auto changed = [this] {
        m_searchSlices.stop();
        updatePlayingRow();
        updateTotalTime();
    };
    connect(shown, &TrackList::rowsInserted, this, changed);
    connect(shown, &TrackList::rowsRemoved, this, changed);
    connect(shown, &TrackList::rowsMoved, this, changed);
    connect(shown, &TrackList::modelReset, this, changed);
    connect(shown, &TrackList::layoutChanged, this, changed);
    connect(shown, &TrackList::dataChanged, this, changed);
    // Only a stored top inside the list scrolls: row 0 is already at the top, and a top of 40 in a
    // list of 30 entries is ignored.
    const int top = m_tabs.topIndex(index);
    if (top > 0 && top < shown->size())
        m_view->scrollTo(shown->index(top), QAbstractItemView::PositionAtTop);
    updatePlayingRow();
    updateTotalTime();
}

// The playing row is marked only when the playing tab's list is the one shown and a file is
// current; otherwise it is -1. The repaint lets the delegate pick the row up through its callback.
void PlaylistWindow::updatePlayingRow() {
    const int playingTab = m_state.PlsCur;
    m_playingRow = -1;
    if (m_shown && playingTab >= 0 && m_tabs.list(playingTab) == m_shown &&
        !m_state.CurrentTrack.FileName.isEmpty())
        m_playingRow = entry::prefixLookup(m_shown->entries(), m_state.CurrentTrack.FileName);
    m_view->viewport()->update();
}

void PlaylistWindow::updateTotalTime() {
    // With no list the total shows zeros.
    m_total->setText(m_shown ? m_shown->totalTime() : QStringLiteral("00:00:00"));
    layOut(); // the search box gives the label the width of its text
}

// Recomputes the playing row and repaints the list.
void PlaylistWindow::redraw() {
    updatePlayingRow();
}

// A null list or a row out of range is ignored; the view scrolls only when the target is the list
// on screen.
void PlaylistWindow::selectEntry(TrackList* target, qsizetype row) {
    if (!target || row < 0 || row >= target->size())
        return;
    target->setCurrentRow(row);
    target->select(row, QItemSelectionModel::ClearAndSelect);
    if (target == m_shown)
        m_view->scrollTo(target->index(int(row)));
}

// Values outside 0 to 100 are held at the ends: 130 shows as 100, -5 as 0.
void PlaylistWindow::setLevels(int left, int right) {
    m_leftLevel->setValue(std::clamp(left, 0, 100));
    m_rightLevel->setValue(std::clamp(right, 0, 100));
}

void PlaylistWindow::setShowTrackInfo(bool show) {
    m_delegate->setShowTrackInfo(show);
    // The view keeps the one item size of its uniform rows until it lays them out again.
    m_view->doItemsLayout();
    m_view->viewport()->update();
}

void PlaylistWindow::setLevelsShown(bool shown) {
    m_leftLevel->setVisible(shown);
    m_rightLevel->setVisible(shown);
    // Hiding the bars narrows the side gaps, so the list widens.
    layOut();
}

// isHidden reflects what was set even while the window itself is hidden, when isVisible would
// always be false.
bool PlaylistWindow::levelsShown() const {
    return !m_leftLevel->isHidden();
}

// Counts the list, its selection, the queue, playback and the tabs, lets playlistwindow::enabling
// decide, and applies each flag. Several items share a flag: moving follows play, deleting files
// follows removing the selection, removing missing files and exporting follow clear and select
// all.
void PlaylistWindow::updateEnabling() {
    const TrackList* l = list();
    playlistwindow::Counts counts;
    counts.entries = l ? l->size() : 0;
    counts.selected = l ? l->selectedRows().size() : 0;
    counts.queued = m_state.Ochered.size();
    counts.playing = m_engine.isPlaying();
    counts.tabs = m_tabs.count();
    const playlistwindow::Enabling e = playlistwindow::enabling(counts);
    Items& it = *m_items;
    it.play->setEnabled(e.play);
    it.moveUp->setEnabled(e.play);
    it.moveDown->setEnabled(e.play);
    for (QAction* queue : {it.playQueue, it.removeFromQueue, it.clearQueue})
        queue->setEnabled(e.queueCommands);
    it.removeSelected->setEnabled(e.removeSelected);
    it.removeFiles->setEnabled(e.removeSelected);
    it.clear->setEnabled(e.clear);
    it.removeMissing->setEnabled(e.clear);
    it.removeDuplicates->setEnabled(e.removeDuplicates);
    m_actions.sortMenu()->setEnabled(e.sort);
    for (QAction* sort : m_actions.sortMenu()->actions())
        sort->setEnabled(e.sort);
    it.selectAll->setEnabled(e.selectAll);
    it.exportHtml->setEnabled(e.selectAll);
    it.selectNone->setEnabled(e.changeSelection);
    it.invertSelection->setEnabled(e.changeSelection);
    m_actions.trackInformation->setEnabled(e.trackInformation);
    it.closeTab->setEnabled(e.closeTab);
    it.saveTab->setEnabled(e.saveTab);
}

// Quick search

void PlaylistWindow::setSearchField(int field) {
    // The setting is mapped through fieldFromSetting first, so the index into searchFields comes
    // from that mapping.
    m_searchField = int(quicksearch::fieldFromSetting(field));
    m_items->searchFields[std::size_t(m_searchField)]->setChecked(true);
}

// Each keystroke clears the selection and searches from row 0 again; an empty box or no list only
// stops the running search.
void PlaylistWindow::searchTyped(const QString& text) {
    TrackList* l = list();
    m_searchSlices.stop();
    if (!l || text.isEmpty())
        return;
    l->selectNone();
    startSearch(text, 0, false);
}

// Searches from the row after the current one: a current row of -1 starts at 0, and the max keeps
// any lower value at 0 too.
void PlaylistWindow::findNext() {
    TrackList* l = list();
    m_searchSlices.stop();
    if (!l || m_search->text().isEmpty())
        return;
    startSearch(m_search->text(), std::max<qsizetype>(l->currentRow() + 1, 0), true);
}

// The first slice runs at once; the timer starts only when that slice found nothing and rows
// remain, which a from of -1 rules out.
void PlaylistWindow::startSearch(const QString& text, qsizetype from, bool next) {
    m_searching = {text, from, next};
    searchSlice();
    if (m_searching.from >= 0)
        m_searchSlices.start();
}

// A long list is searched a slice at a time, so the window stays responsive; a new keystroke,
// another list or a change of this one starts over.
void PlaylistWindow::searchSlice() {
    // A from of -1 marks a search that is over, and one that reaches the list's end stops too.
    TrackList* l = list();
    if (!l || m_searching.from < 0 || m_searching.from >= l->size()) {
        m_searching.from = -1;
        m_searchSlices.stop();
        return;
    }
    // With a slice of S rows and a list of n, rows from through min(from + S, n) - 1 are searched
    // this time.
    const qsizetype to = std::min(m_searching.from + kSearchSlice, l->size());
    const qsizetype found = quicksearch::findFirst(
        l->entries(), m_searching.text, quicksearch::Field(m_searchField), m_searching.from, to);
    // Advanced before the check, so a miss leaves the timer running and the next timeout carries
    // on from here.
    m_searching.from = to;
    if (found < 0)
        return;
    m_searching.from = -1;
    m_searchSlices.stop();
    // Find next moves the current row and keeps only the match selected; typing adds the match to
    // a selection searchTyped already cleared and leaves the current row as it is.
    if (m_searching.next) {
        l->setCurrentRow(found);
        l->select(found, QItemSelectionModel::ClearAndSelect);
    } else {
        l->select(found);
    }
    m_view->scrollTo(l->index(int(found)), QAbstractItemView::PositionAtTop);
}

// Picks one track: a single selected entry that is also the current row, or else the playing
// track; with neither it does nothing. An MP3 file opens in the tag editor; anything else gets the
// file information window, plus the stream window when it is the station now playing.
void PlaylistWindow::showTrackInformation() {
    TrackList* l = list();
    QString path;
    // The entry a save in the tag editor rebuilds.
    TrackList* entryList = nullptr;
    qsizetype entryRow = -1;
    const QList<qsizetype> selected = l ? l->selectedRows() : QList<qsizetype>();
    // l cannot be null here, since no list gives an empty selection.
    if (selected.size() == 1 && selected.constFirst() == l->currentRow()) {
        entryList = l;
        entryRow = selected.constFirst();
        path = entry::playedPath(l->entry(entryRow));
    } else if (m_engine.isPlaying()) {
        path = m_state.CurrentTrack.FileName;
        entryList = m_tabs.list(m_state.PlsCur);
        if (entryList)
            entryRow = m_state.currentPosition(entryList->entries());
    } else {
        return;
    }
    // A station's address may end in ".mp3" too: it has no tags to edit.
    if (!entry::isStreamAddress(path) &&
        entry::extensionOf(path).compare(u".mp3", Qt::CaseInsensitive) == 0) {
        // The editor is made once and reused for every later file.
        if (!m_tagEditor) {
            m_tagEditor = new TForm8(m_skins, this);
            connect(m_tagEditor, &TForm8::closed, this, [this] {
                // The window manager may have let the editor cover the player's windows.
                if (!m_actions.stayOnTop->isChecked())
                    return;
                if (m_mainWindow)
                    m_mainWindow->raise();
                if (isVisible())
                    raise();
            });
        }
        m_tagEditor->open(path, entryList, entryRow);
        return;
    }
    const LanguageFile language;
    const QString title = language.text(texts::Tags::TrackInfo);
    // No fields for the file means no information window.
    if (const auto fields = trackinfo::fileFields(path, language)) {
        if (!m_infoWindow)
            m_infoWindow = new TrackInfoWindow(m_skins, this);
        m_infoWindow->show(title, title, *fields);
    }
    const SoundStream* stream = m_engine.stream();
    // Stream information shows only for the stream playing now; both windows may open for it.
    if (stream && m_state.CurrentTrack.NetStream && entry::isStreamAddress(path) &&
        path == m_state.CurrentTrack.FileName) {
        if (!m_streamWindow)
            m_streamWindow = new StreamInfoWindow(m_skins, this);
        using namespace texts::NetStream;
        m_streamWindow->show(
            {language.text(Type), language.text(Name), language.text(Value), language.text(Size)},
            trackinfo::streamRows(stream->tagFields(), language));
    }
}

// Messages

QMessageBox* PlaylistWindow::tell(const QString& text) {
    // Without a nested event loop: the adder and playback go on while it shows.
    auto* box = new QMessageBox(QMessageBox::Warning, kInputTitle, text, QMessageBox::Ok, this);
    // Deleted when closed; it is returned so a caller can change its text while it is up.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

void PlaylistWindow::tellRefused(const QStringList& paths) {
    // A drop of several files is several requests: their refusals share one message.
    if (!m_refusedBox)
        m_refusedPaths.clear();
    m_refusedPaths += paths;
    if (m_refusedBox)
        m_refusedBox->setText(refusedPathsMessage(m_refusedPaths));
    else
        m_refusedBox = tell(refusedPathsMessage(m_refusedPaths));
}

// Commands that ask first

void PlaylistWindow::clearList() {
    // Clears only on Yes; No or closing the question keeps the list.
    TrackList* l = list();
    if (!l)
        return;
    if (QMessageBox::question(this, uiText(texts::Playlist::Confirmation),
                              uiText(texts::Playlist::AreYouSure),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        l->clear();
}

void PlaylistWindow::deleteFiles() {
    TrackList* l = list();
    if (!l)
        return;
    // The default button differs: Yes for the first question about a file, No for deleting one for
    // good.
    const auto ask = [this](const QString& file, const TextKey& question,
                            QMessageBox::StandardButton preferred) {
        return QMessageBox::question(
                   this, uiText(texts::Playlist::Confirmation), file + u'\n' + uiText(question),
                   QMessageBox::Yes | QMessageBox::No, preferred) == QMessageBox::Yes;
    };
    // Files go to the trash, from where the user can take them back; only where the trash
    // cannot take one is it deleted for good, and then on a second word.
    const QStringList failed = deleteSelectedFiles(
        *l, {[&ask](const QString& line) {
                 return ask(entry::playedPath(line), texts::Playlist::AreYouSure, QMessageBox::Yes);
             },
             [&ask](const QString& file) {
                 return ask(file, texts::Playlist::CantTrash, QMessageBox::No);
             }});
    if (!failed.isEmpty())
        tell(undeletedFilesMessage(failed));
}

// A cancelled dialog gives an empty path and nothing happens; a failed save shows only the file's
// name.
void PlaylistWindow::exportHtml() {
    TrackList* l = list();
    if (!l)
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, uiText(texts::Playlist::SaveHTML), QString(), QStringLiteral("HTML (*.html *.htm)"));
    if (!path.isEmpty() && !saveHtml(path, l->entries()))
        QMessageBox::warning(this, kInputTitle, QFileInfo(path).fileName());
}

// Asks again until the name is accepted or the dialog is cancelled; a taken name shows a notice
// and proposes PlaylistTabs::proposedName again.
void PlaylistWindow::askNewPlaylist() {
    for (;;) {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, kInputTitle, uiText(texts::Playlist::PlaylistName),
                                  QLineEdit::Normal, PlaylistTabs::proposedName(), &ok);
        if (!ok)
            return;
        if (m_tabs.newPlaylist(name))
            return;
        QMessageBox::information(this, kInputTitle, uiText(texts::Playlist::PlaylistNameExist));
    }
}

// Loops only on a taken name; any other result of rename ends the dialog.
void PlaylistWindow::askRename() {
    for (;;) {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, kInputTitle, uiText(texts::Playlist::PlaylistName),
                                  QLineEdit::Normal, m_tabs.caption(m_tabs.activeIndex()), &ok);
        if (!ok)
            return;
        if (m_tabs.rename(name) != PlaylistTabs::RenameResult::NameTaken)
            return;
        QMessageBox::information(this, kInputTitle, uiText(texts::Playlist::PlaylistNameExist));
    }
}

// The tabs return the playing tab's index after the close or delete, which becomes PlsCur.
void PlaylistWindow::closeActiveTab(bool deleteFile) {
    m_state.PlsCur =
        deleteFile ? m_tabs.deleteActive(m_state.PlsCur) : m_tabs.closeActive(m_state.PlsCur);
    // The list shown was found while the tabs moved, against the playing tab as it was.
    updatePlayingRow();
}

void PlaylistWindow::confirmDelete() {
    // Deletes only on Ok.
    if (QMessageBox::question(this, kInputTitle,
                              uiText(texts::Playlist::PlaylistDelConfrm) + u'\n' +
                                  uiText(texts::Playlist::AreYouSure),
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
        closeActiveTab(true);
}

// A path without a suffix gets ".qorp": "mix" is saved as "mix.qorp", while "mix.m3u" keeps its
// own suffix.
void PlaylistWindow::saveAs() {
    QString path = QFileDialog::getSaveFileName(this, uiText(texts::Playlist::SaveDialog),
                                                QString(), QStringLiteral("QOR Playlist (*.qorp)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".qorp");
    if (!m_tabs.saveAs(path))
        QMessageBox::warning(this, kInputTitle, QFileInfo(path).fileName());
}

// Window

void PlaylistWindow::restoreFromSettings(const QRect& main) {
    // With nothing stored the window opens under the main window: for a main window at (100, 50)
    // and 120 high, at (100, 170). A stored size below 330 by 230 is raised to it, and the title
    // bar's height is added back.
    const IniFile settings = config();
    const QRect bounds(
        settings.readInteger(setting::Playlist::Left, main.left()),
        settings.readInteger(setting::Playlist::Top, main.top() + main.height()),
        std::max(settings.readInteger(setting::Playlist::Width, 330), kMinimumInside.width()),
        std::max(settings.readInteger(setting::Playlist::Height, 230), kMinimumInside.height()));
    resize(bounds.size() + QSize(0, SkinWindowFrame::kTitleHeight));
    move(bounds.topLeft());
}

// The counterpart of restoreFromSettings: the size without the title bar, as the settings keep it.
QRect PlaylistWindow::storedBounds() const {
    return QRect(pos(), size() - QSize(0, SkinWindowFrame::kTitleHeight));
}

void PlaylistWindow::showEvent(QShowEvent* event) {
    retranslate();
    // Starts the clock moveEvent uses to ignore the moves of the first second after showing.
    m_sinceShown.start();
    QWidget::showEvent(event);
    Q_EMIT visibilityChanged(true);
}

void PlaylistWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Q_EMIT visibilityChanged(false);
}

void PlaylistWindow::closeEvent(QCloseEvent* event) {
    // The close button hides the window; the program goes on.
    event->ignore();
    hide();
}

void PlaylistWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A window manager may report passing places while it maps the window (the screen's
    // corner, the frame's offset) before the one it settles on; docking to those would move
    // the window away from where it belongs.
    constexpr qint64 kMappingMs = 1000;
    // No docking without a main window, while hidden, or within a second of showing.
    if (!m_mainWindow || !isVisible() || m_sinceShown.elapsed() < kMappingMs)
        return;
    const QScreen* where = screen();
    // The top left of the screen's work area, or the origin when the window has no screen.
    const QPoint workArea = where ? where->availableGeometry().topLeft() : QPoint();
    // playlistwindow::docked works from this window's position and frame size, the main window's
    // frame and the work area; the window moves only when it answers a different position.
    const QPoint at = playlistwindow::docked(pos(), frameGeometry().size(),
                                             m_mainWindow->frameGeometry(), workArea);
    if (at != pos())
        move(at);
}

void PlaylistWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// With the level bars shown each side gap is 9 + 6 = 15, so a window 330 wide has a list 300 wide
// from x 15; hidden, the gap is 4. The list runs from 25 below the top to 2 above the buttons,
// which sit 23 from the bottom.
void PlaylistWindow::layOut() {
    const bool levels = !m_leftLevel->isHidden();
    const int side = levels ? kLevelWidth + 6 : 4;
    const int listWidth = width() - 2 * side;
    // Everything starts below the skin's title bar.
    const int top = SkinWindowFrame::kTitleHeight + 2;
    const int bottom = height() - kButtonHeight - 6;
    const int listTop = top + kTabHeight;
    m_tabBar->setGeometry(side, top, listWidth, kTabHeight);
    m_view->setGeometry(side, listTop, listWidth, bottom - 2 - listTop);
    m_leftLevel->setGeometry(3, listTop, kLevelWidth, bottom - 2 - listTop);
    m_rightLevel->setGeometry(width() - 3 - kLevelWidth, listTop, kLevelWidth,
                              bottom - 2 - listTop);
    // The row under the list runs below the level bars, from edge to edge.
    int x = kRowMargin;
    // Four buttons 32 wide from x 4, ending at x 132; the search box starts at 138.
    for (QPushButton* button : {m_add, m_del, m_sort, m_misc}) {
        button->setGeometry(x, bottom + 2, kButtonWidth, kButtonHeight);
        x += kButtonWidth;
    }
    // The label is as wide as its text plus 4.
    const int totalWidth = m_total->fontMetrics().horizontalAdvance(m_total->text()) + 4;
    const int searchLeft = x + 6;
    // The box takes what is left and is never narrower than 40: at width 330 and a label 56 wide,
    // 330 - 4 - 56 - 3 - 138 = 129.
    const int searchWidth = std::max(width() - kRowMargin - totalWidth - 3 - searchLeft, 40);
    m_search->setGeometry(searchLeft, bottom + 1, searchWidth, 20);
    // ">>" sits inside the box, and the box's text stops before it.
    const int nextWidth = m_next->fontMetrics().horizontalAdvance(m_next->text()) + 8;
    // The button is a child of the box, so its place is within the box: its right end 2 pixels
    // short of the box's edge.
    m_next->setGeometry(searchWidth - 2 - nextWidth, 1, nextWidth, 18);
    m_search->setTextMargins(0, 0, nextWidth + 2, 0);
    m_total->setGeometry(searchLeft + searchWidth + 3, bottom + 1, totalWidth, 20);
}

bool PlaylistWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::FocusIn)
        m_search->clear(); // the placeholder shows again
    // The box takes typing only while the list has more than two entries; this is checked each
    // time it gains focus or is clicked.
    if (watched == m_search &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        const TrackList* l = list();
        m_search->setReadOnly(!l || l->size() <= 2);
    }
    return QWidget::eventFilter(watched, event);
}

void PlaylistWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// With no list the drop is not accepted. Non-local URLs are skipped, folders and audio files go to
// the adder, playlist files are opened into the list, and any other file is ignored.
void PlaylistWindow::dropEvent(QDropEvent* event) {
    TrackList* l = list();
    if (!l)
        return;
    event->acceptProposedAction();
    // In the order given; the adder runs its requests in turn, playlist files included, and
    // all of them go to the list the drop was made on, whatever tab a playlist file makes.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir() || TrackAdder::isAudioFile(path))
            m_tabs.adder().add(l, {path});
        else if (PlaylistTabs::isPlaylistFile(path))
            m_tabs.openPlaylistFile(path, l);
    }
}

} // namespace qor
