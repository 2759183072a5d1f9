#pragma once

#include "skin/skinmanager.h"
#include "widgets/skincell.h"

#include <QWidget>

namespace qor {

// A row of skin pictures side by side: the digit displays, the format badge, the play-state
// icon. Aligned left or centred in the widget; a click is reported.
class SkinCells : public QWidget {
    Q_OBJECT
public:
    SkinCells(const skin::SkinManager& skins, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setCells(const QList<SkinCell>& cells);
    const QList<SkinCell>& cells() const { return m_cells; }
    // The sections shown, in order, for tests and hints.
    QStringList sections() const;
    // Where the first cell starts.
    int cellsLeft() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const skin::SkinManager& m_skins;
    Qt::Alignment m_alignment;
    QList<SkinCell> m_cells;
};

} // namespace qor
