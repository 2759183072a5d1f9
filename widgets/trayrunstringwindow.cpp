/*
 * Hosts a scrolling text widget inset on the skin's TRAY face, keeps its font color in step with
 * the skin manager, and reports the mouse coming and going as signals.
 */
#include "widgets/trayrunstringwindow.h"

#include "widgets/runstring.h"
#include "widgets/skinstyle.h"

#include <QPainter>

namespace qor {

TrayRunStringWindow::TrayRunStringWindow(const skin::SkinManager& skins, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_skins(skins)
    , m_runString(new TQORRunString(this)) {
    setObjectName(QStringLiteral("TrayRunString"));
    setProperty(SkinStyle::kOwnFace, true);
    setFixedSize(kSize);
    m_runString->setGeometry(6, 3, 236, 13);
    m_runString->setStyle(rsRandom);
    m_runString->setSpeed(70);
    m_runString->setFontColor(skins.skin().fontColor());
    // The constructor copied only the current color, so each skinChanged re-reads it and repaints.
    connect(&skins, &skin::SkinManager::skinChanged, this, [this] {
        m_runString->setFontColor(m_skins.skin().fontColor());
        update();
    });
}

// Draws the same TRAY section as the tray panel, scaled to this window's size.
void TrayRunStringWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), m_skins.paint(QStringLiteral("TRAY"), size(),
                                            skin::FrameState::Normal, devicePixelRatioF()));
}

// The base handler runs before entered is emitted, and the same order holds for left.
void TrayRunStringWindow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    Q_EMIT entered();
}

void TrayRunStringWindow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    Q_EMIT left();
}

} // namespace qor
