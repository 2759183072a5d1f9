#pragma once

#include "widgets/runstringmotion.h"

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <random>

namespace qor {

// A one-line label whose caption slides in and scrolls when it is too wide; the mouse drags it.
// Its timer runs only while something moves and the label can be seen.
class TQORRunString : public QWidget {
    Q_OBJECT
public:
    explicit TQORRunString(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    TQORRunStringStyle Style() const { return m_motion.configuredStyle; }
    // Takes effect with the next caption. (QWidget's setStyle for a QStyle stays as it is.)
    using QWidget::setStyle;
    void setStyle(TQORRunStringStyle style) { m_motion.configuredStyle = style; }
    int Speed() const { return m_animationTimer.interval(); }
    void setSpeed(int ms) { m_animationTimer.setInterval(ms); }
    // The skin's font colour; without a skin the palette's text colour.
    void setFontColor(const QColor& color);

    bool isAnimating() const { return m_animationTimer.isActive(); }
    // Nothing plays: a wide caption rests where it is once it has slid in, and scrolls on
    // when playing starts again.
    void setScrollHeld(bool held);
    RunStringMotion::Point captionPosition() const { return m_motion.position(); }

public Q_SLOTS:
    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Hidden with its window, or minimised with it: the caption stands still until it shows.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int captionWidth() const;

    QString m_text;
    QColor m_fontColor;
    RunStringMotion m_motion;
    std::mt19937 m_random{std::random_device{}()};
    QTimer m_animationTimer;
    bool m_unseen = false; // hidden or minimised since it last showed
    bool m_scrollHeld = false;
    void resume();
};

} // namespace qor
