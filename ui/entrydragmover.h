#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QListView;

namespace qor {

// Reordering a list view's entries by dragging one of them: the drag starts only when the list
// has more than one entry and exactly one is selected; near the top or bottom edge (within one
// item) the view scrolls an entry every 200 ms; the drop asks to move the current entry to the
// row under the mouse (below the last entry: the last).
class EntryDragMover : public QObject {
    Q_OBJECT
public:
    explicit EntryDragMover(QListView* view);

    bool isDragging() const { return m_dragging; }

Q_SIGNALS:
    void moveRequested(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void autoScroll();

    QListView* m_view;
    int m_pressedRow = -1;
    QPoint m_pressedAt;
    bool m_dragging = false;
    bool m_goingUp = false;
    QTimer m_scrollTimer;
};

} // namespace qor
