/*
 * Turns mouse gestures on a list view's viewport into move requests, as an event filter parented
 * to the view. A press records the row and the point. Moves beyond the drag distance start a drag,
 * and near an edge they run a 200 ms timer that scrolls one item per tick. The release ends the
 * drag and emits moveRequested.
 */
#include "ui/entrydragmover.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>

namespace qor {

EntryDragMover::EntryDragMover(QListView* view)
    : QObject(view)
    , m_view(view) {
    // Per-item scrolling makes each scroll-bar step one entry, which autoScroll relies on.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->viewport()->installEventFilter(this);
    m_scrollTimer.setInterval(200);
    connect(&m_scrollTimer, &QTimer::timeout, this, &EntryDragMover::autoScroll);
}

bool EntryDragMover::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const QAbstractItemModel* model = m_view->model();
    if (type == QEvent::MouseButtonPress) {
        // A press with another button, or on empty space, gives -1, which keeps later moves from
        // starting a drag.
        m_pressedRow = mouse->button() == Qt::LeftButton ? m_view->indexAt(at).row() : -1;
        m_pressedAt = at;
        return false; // the view selects the entry as usual
    }
    if (type == QEvent::MouseMove) {
        if (!(mouse->buttons() & Qt::LeftButton) || m_pressedRow < 0 || !model)
            return false;
        if (!m_dragging) {
            const QItemSelectionModel* selection = m_view->selectionModel();
            // Small moves, lists with fewer than two rows, and anything other than exactly one
            // selected row leave the moves to the view.
            if ((at - m_pressedAt).manhattanLength() < QApplication::startDragDistance() ||
                model->rowCount() < 2 || !selection || selection->selectedRows().size() != 1)
                return false;
            m_dragging = true;
        }
        // The hot zone is one row of row 0's height. With 20-pixel rows in a 200-pixel viewport, y
        // above 180 scrolls down and y below 20 scrolls up.
        const int edge = m_view->sizeHintForRow(0);
        if (at.y() > m_view->viewport()->height() - edge) {
            m_goingUp = false;
            m_scrollTimer.start();
        } else if (at.y() < edge) {
            m_goingUp = true;
            m_scrollTimer.start();
        } else {
            m_scrollTimer.stop();
        }
        // Consuming the move while dragging keeps the view from also acting on it.
        return true;
    }
    // Any release clears the press, whether a drag happened or not.
    m_scrollTimer.stop();
    m_pressedRow = -1;
    if (!m_dragging)
        return false;
    m_dragging = false;
    const int under = m_view->indexAt(at).row();
    // The source is the view's current row. The target is the row under the release or, over empty
    // space, the last row. Without a model nothing is emitted, but the release is still consumed.
    if (model)
        Q_EMIT moveRequested(m_view->currentIndex().row(),
                             under < 0 ? model->rowCount() - 1 : under);
    return true;
}

void EntryDragMover::autoScroll() {
    QScrollBar* bar = m_view->verticalScrollBar();
    const int next = bar->value() + (m_goingUp ? -1 : 1);
    // The timer stops itself at either end of the scroll range.
    if (next < bar->minimum() || next > bar->maximum()) {
        m_scrollTimer.stop();
        return;
    }
    bar->setValue(next);
}

} // namespace qor
