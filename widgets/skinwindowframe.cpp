#include "widgets/skinwindowframe.h"

#include "widgets/skinbutton.h"

#include <QPainter>

namespace qor {

SkinWindowFrame* SkinWindowFrame::attach(QWidget& window, const skin::SkinManager& skins,
                                         const QString& titleSection, bool resizable) {
    return new SkinWindowFrame(window, skins, titleSection, resizable);
}

SkinWindowFrame::SkinWindowFrame(QWidget& window, const skin::SkinManager& skins,
                                 const QString& titleSection, bool resizable)
    : QWidget(&window)
    , m_window(window)
    , m_skins(skins)
    , m_titleSection(titleSection)
    , m_resizable(resizable) {}

bool SkinWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    return QWidget::eventFilter(watched, event);
}

void SkinWindowFrame::paintEvent(QPaintEvent*) {}

void SkinWindowFrame::mousePressEvent(QMouseEvent*) {}

void SkinWindowFrame::mouseMoveEvent(QMouseEvent*) {}

void SkinWindowFrame::mouseReleaseEvent(QMouseEvent*) {}

} // namespace qor
