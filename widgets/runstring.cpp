/*
 * Shows one line of text placed by RunStringMotion. setText starts a new motion, the timer calls
 * tick to advance it and repaint, and paintEvent draws the text where the motion says and reports
 * the text's width back. The timer runs only while the motion is running and the widget is shown;
 * setText, showEvent and setScrollHeld restart it through resume.
 */
#include "widgets/runstring.h"

#include <QMouseEvent>
#include <QPainter>

namespace qor {

TQORRunString::TQORRunString(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_animationTimer.setInterval(70);
    connect(&m_animationTimer, &QTimer::timeout, this, &TQORRunString::tick);
    m_animationTimer.start();
}

void TQORRunString::setFontColor(const QColor& color) {
    m_fontColor = color;
    update();
}

void TQORRunString::setText(const QString& text) {
    m_text = text;
    // The height lets a top or bottom slide start one full widget height away from its row.
    m_motion.textChanged(height(), m_random);
    update();
    resume();
}

void TQORRunString::resume() {
    if (!m_unseen && m_motion.running())
        m_animationTimer.start();
}

void TQORRunString::setScrollHeld(bool held) {
    m_scrollHeld = held;
    if (!held)
        resume();
}

int TQORRunString::captionWidth() const {
    return fontMetrics().horizontalAdvance(m_text);
}

void TQORRunString::tick() {
    m_motion.tick(captionWidth(), width());
    // A held caption still finishes sliding in; the timer stops only once the caption rests on its
    // row.
    if (!m_motion.running() || (m_scrollHeld && m_motion.position().y == 0))
        m_animationTimer.stop();
    update();
}

void TQORRunString::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_fontColor.isValid() ? m_fontColor : palette().color(QPalette::WindowText));
    const RunStringMotion::Point at = m_motion.position();
    // The rectangle is at least the caption's width plus one, so a wide caption shifted left is
    // not clipped at the widget's edge.
    painter.drawText(QRect(at.x, at.y, std::max(width(), captionWidth()) + 1, height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
    const bool tooWide = m_motion.painted(captionWidth(), width());
    setCursor(tooWide ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TQORRunString::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_unseen = true;
    m_animationTimer.stop();
}

void TQORRunString::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_unseen = false;
    resume();
}

void TQORRunString::mousePressEvent(QMouseEvent* event) {
    m_motion.press(int(event->position().x()), event->button() == Qt::LeftButton);
}

void TQORRunString::mouseMoveEvent(QMouseEvent* event) {
    m_motion.move(int(event->position().x()), width());
    update();
}

void TQORRunString::mouseReleaseEvent(QMouseEvent*) {
    m_motion.release();
}

} // namespace qor
