/*
 * Keeps the caption's position as plain integers. textChanged resets it, tick moves it one pixel
 * per tick, and press, move and release drag it; painted records the width that scrolling and
 * dragging are bounded by.
 */
#include "widgets/runstringmotion.h"

namespace qor {

void RunStringMotion::textChanged(int height, std::mt19937& random) {
    m_captionX = 0;
    m_slidingIn = true;
    m_effectiveStyle =
        configuredStyle == rsRandom
            ? TQORRunStringStyle(std::uniform_int_distribution<int>(rsDefault, rsBottom)(random))
            : configuredStyle;
    // With height 20, rsBottom starts y at 20 and takes 19 ticks to reach 1, which snaps to 0;
    // rsTop starts at -20, passes 0 and snaps when it reaches 1.
    m_captionY = m_effectiveStyle == rsTop ? -height : m_effectiveStyle == rsBottom ? height : 0;
    m_running = true;
}

bool RunStringMotion::painted(int captionWidth, int width) {
    m_captionWidth = captionWidth;
    if (width < m_captionWidth)
        return true;
    m_captionX = 0;
    return false;
}

RunStringMotion::Point RunStringMotion::tick(int captionWidth, int width) {
    const Point drawn = position();
    painted(captionWidth, width);
    const bool fits = m_captionWidth <= width;
    if (m_effectiveStyle == rsDefault && fits)
        m_running = false;
    if (m_effectiveStyle == rsTop || m_effectiveStyle == rsBottom) {
        if (m_slidingIn)
            m_captionY += m_effectiveStyle == rsTop ? 1 : -1;
        if (m_captionY == 1 && m_slidingIn) {
            m_captionY = 0;
            m_slidingIn = false;
            if (fits)
                m_running = false;
        }
    }
    if (!m_dragging && m_captionY == 0 && !fits) {
        // With width 100 and a caption of 150, it scrolls left to -51, then moves right back to 0
        // and rests there one tick before turning.
        if (m_captionX > width - m_captionWidth - 1 && m_movingLeft) {
            --m_captionX;
        } else {
            m_movingLeft = false;
            if (m_captionX == 0)
                m_movingLeft = true; // rests here for this tick
            else
                ++m_captionX;
        }
    }
    return drawn;
}

void RunStringMotion::press(int x, bool leftButton) {
    m_grabOffset = x - m_captionX;
    if (leftButton)
        m_dragging = true;
}

void RunStringMotion::move(int x, int width) {
    if (!m_dragging)
        return;
    const int d = x - m_grabOffset;
    // Positions outside [width - captionWidth, 0] are ignored, not clamped: with width 100 and a
    // caption of 150, only -50 to 0 move the caption.
    if (d <= 0 && -d <= m_captionWidth - width)
        m_captionX = d;
}

} // namespace qor
