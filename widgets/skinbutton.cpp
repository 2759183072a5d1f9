/*
 * Paints a QAbstractButton as a skin section's frame in one of four states, and repaints when the
 * skin changes, the section changes or the mouse enters or leaves.
 */
#include "widgets/skinbutton.h"

#include <QPainter>

namespace qor {

SkinButton::SkinButton(const skin::SkinManager& skins, const QString& section, QWidget* parent)
    : QAbstractButton(parent)
    , m_skins(skins)
    , m_section(section) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The button never takes keyboard focus, so clicking it leaves focus where it was.
    setFocusPolicy(Qt::NoFocus);
    connect(&skins, &skin::SkinManager::skinChanged, this, qOverload<>(&QWidget::update));
}

void SkinButton::setSection(const QString& section) {
    // An unchanged section skips the repaint.
    if (section == m_section)
        return;
    m_section = section;
    update();
}

void SkinButton::paintEvent(QPaintEvent*) {
    using skin::FrameState;
    // Disabled wins over pressed, and pressed (down or checked) wins over hot; m_hot is kept by
    // the enter and leave events.
    const FrameState state = !isEnabled()              ? FrameState::Disabled
                             : isDown() || isChecked() ? FrameState::Pressed
                             : m_hot                   ? FrameState::Hot
                                                       : FrameState::Normal;
    QPainter painter(this);
    painter.drawImage(rect(), m_skins.paint(m_section, size(), state, devicePixelRatioF()));
}

void SkinButton::enterEvent(QEnterEvent* event) {
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent* event) {
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace qor
