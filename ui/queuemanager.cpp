/*
 * Shows the playback engine's queue in a tool window. On every queueChanged signal and on each
 * show, the window copies PlayerState's Ochered into its own TrackList. The buttons, drag moves
 * and double clicks all act through PlaybackEngine and never edit the list here; refresh refills
 * it. After a move, the entry's new row is made current and selected, so repeated presses keep
 * moving the same entry.
 */
#include "ui/queuemanager.h"

#include "core/language.h"
#include "playback/playbackengine.h"
#include "playback/playerstate.h"
#include "playlist/tracklist.h"
#include "ui/entrydragmover.h"
#include "ui/trackitemdelegate.h"
#include "widgets/skinwindowframe.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor {

QueueManager::QueueManager(PlaybackEngine& engine, PlayerState& state,
                           const skin::SkinManager& skins, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_engine(engine)
    , m_state(state)
    , m_entries(new TrackList(this))
    , m_view(new QListView(this))
    , m_delegate(new TrackItemDelegate(this))
    , m_up(new QPushButton(this))
    , m_down(new QPushButton(this))
    , m_remove(new QPushButton(this))
    , m_clear(new QPushButton(this)) {
    setObjectName(QStringLiteral("QueueManager"));
    // The list keeps its room below the skin's title bar.
    resize(330, 231 + SkinWindowFrame::kTitleHeight);
    // Like the playlist's items, but always two lines, no playing entry, a fixed "no info".
    m_delegate->setNoInfoText(QStringLiteral("no info"));
    m_view->setItemDelegate(m_delegate);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setModel(m_entries);
    // The view uses the TrackList's own selection model, so setCurrentRow and select on m_entries
    // drive what the view highlights.
    m_view->setSelectionModel(m_entries->selectionModel());

    // Two by two: the four captions side by side are wider than the window's 330 pixels.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    buttons->addWidget(m_up, 0, 0);
    buttons->addWidget(m_down, 0, 1);
    buttons->addWidget(m_remove, 1, 0);
    buttons->addWidget(m_clear, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_view);
    layout->addLayout(buttons);

    connect(m_up, &QPushButton::clicked, this, &QueueManager::moveUp);
    connect(m_down, &QPushButton::clicked, this, &QueueManager::moveDown);
    connect(m_remove, &QPushButton::clicked, this, &QueueManager::removeCurrent);
    connect(m_clear, &QPushButton::clicked, this, &QueueManager::clear);
    // A dragged entry is moved in the engine's queue, and then stays current and selected at the
    // row it was dropped on.
    connect(new EntryDragMover(m_view), &EntryDragMover::moveRequested, this,
            [this](int from, int to) {
                m_engine.moveQueued(from, to);
                m_entries->setCurrentRow(to);
                m_entries->select(to, QItemSelectionModel::ClearAndSelect);
            });
    connect(m_view, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { m_engine.playQueued(index.row()); });
    // Changes to the queue from anywhere else refill this list too.
    connect(&engine, &PlaybackEngine::queueChanged, this, &QueueManager::refresh);
    SkinWindowFrame::attach(*this, skins, QStringLiteral("QUEUE_TITL"), true);
    retranslate();
    refresh();
}

QueueManager::~QueueManager() = default;

void QueueManager::refresh() {
    // The current row is kept by its number, not by its entry. If the queue has shrunk below it,
    // for example row 2 of three after a removal leaves two entries, the check below fails and no
    // row is restored.
    const qsizetype current = m_entries->currentRow();
    m_entries->setEntries(m_state.Ochered);
    if (current >= 0 && current < m_entries->size()) {
        m_entries->setCurrentRow(current);
        m_entries->select(current, QItemSelectionModel::ClearAndSelect);
    }
}

void QueueManager::moveUp() {
    const qsizetype row = m_entries->currentRow();
    // Both -1 (no current row) and 0 (already first) stop here.
    if (row <= 0)
        return;
    m_engine.moveQueued(row, row - 1);
    m_entries->setCurrentRow(row - 1);
    m_entries->select(row - 1, QItemSelectionModel::ClearAndSelect);
}

void QueueManager::moveDown() {
    const qsizetype row = m_entries->currentRow();
    // With 5 entries, row 4 gives 5 >= 5, so the last entry stays where it is.
    if (row < 0 || row + 1 >= m_entries->size())
        return;
    m_engine.moveQueued(row, row + 1);
    m_entries->setCurrentRow(row + 1);
    m_entries->select(row + 1, QItemSelectionModel::ClearAndSelect);
}

void QueueManager::removeCurrent() {
    // Only the engine is asked; the list follows through queueChanged.
    m_engine.removeQueued(m_entries->currentRow());
}

void QueueManager::clear() {
    m_engine.clearQueue();
}

void QueueManager::retranslate() {
    const LanguageFile language;
    namespace text = texts::Playlist;
    setWindowTitle(language.text(text::QueueManager));
    m_up->setText(language.text(text::MoveUp));
    m_down->setText(language.text(text::MoveDown));
    m_remove->setText(language.text(text::RemoveSel));
    m_clear->setText(language.text(text::Clear));
}

void QueueManager::showEvent(QShowEvent* event) {
    // The texts are read again on each show, so a language chosen meanwhile appears.
    retranslate();
    refresh();
    QWidget::showEvent(event);
}

void QueueManager::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the window and its list alive; it is only hidden.
    event->ignore();
    hide();
}

} // namespace qor
