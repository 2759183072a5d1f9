/*
 * Draws a row of skin sections left to right, each at its own width and the widget's full height,
 * starting at the left edge or centred. cellsWidth sums the row's widths, and a left click emits
 * clicked.
 */
#include "widgets/skincells.h"

#include <QMouseEvent>
#include <QPainter>

namespace qor {

SkinCells::SkinCells(const skin::SkinManager& skins, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , m_skins(skins)
    , m_alignment(alignment) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&skins, &skin::SkinManager::skinChanged, this, qOverload<>(&QWidget::update));
}

int cellsWidth(const QList<SkinCell>& cells) {
    int width = 0;
    for (const SkinCell& cell : cells)
        width += cell.width;
    return width;
}

void SkinCells::setCells(const QList<SkinCell>& cells) {
    // Equal rows skip the repaint, so callers may set the same cells on every update.
    if (cells == m_cells)
        return;
    m_cells = cells;
    update();
}

QStringList SkinCells::sections() const {
    QStringList names;
    for (const SkinCell& cell : m_cells)
        names.append(cell.section);
    return names;
}

int SkinCells::cellsLeft() const {
    if (m_alignment & Qt::AlignHCenter)
        return (width() - cellsWidth(m_cells)) / 2;
    return 0;
}

void SkinCells::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int x = cellsLeft();
    const qreal scale = devicePixelRatioF();
    for (const SkinCell& cell : m_cells) {
        const QSize size(cell.width, height());
        painter.drawImage(QRect(QPoint(x, 0), size),
                          m_skins.paint(cell.section, size, skin::FrameState::Normal, scale));
        x += cell.width;
    }
}

void SkinCells::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

} // namespace qor
