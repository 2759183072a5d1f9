#include "widgets/runstringmotion.h"

namespace qor {

void RunStringMotion::textChanged(int height, std::mt19937& random) {
    CX = 0;
    ShowAnim = true;
    sStyle =
        RSStyle == rsRandom
            ? TQORRunStringStyle(std::uniform_int_distribution<int>(rsDefault, rsBottom)(random))
            : RSStyle;
    CY = sStyle == rsTop ? -height : sStyle == rsBottom ? height : 0;
    m_running = true;
}

bool RunStringMotion::painted(int captionWidth, int width) {
    CWidth = captionWidth;
    if (width < CWidth)
        return true;
    CX = 0;
    return false;
}

RunStringMotion::Point RunStringMotion::tick(int captionWidth, int width) {
    const Point drawn = position();
    painted(captionWidth, width);
    const bool fits = CWidth <= width;
    if (sStyle == rsDefault && fits)
        m_running = false;
    if (sStyle == rsTop || sStyle == rsBottom) {
        if (ShowAnim)
            CY += sStyle == rsTop ? 1 : -1;
        if (CY == 1 && ShowAnim) {
            CY = 0;
            ShowAnim = false;
            if (fits)
                m_running = false;
        }
    }
    if (!Clicked && CY == 0 && !fits) {
        if (CX > width - CWidth - 1 && ShiftLeft) {
            --CX;
        } else {
            ShiftLeft = false;
            if (CX == 0)
                ShiftLeft = true; // rests here for this tick
            else
                ++CX;
        }
    }
    return drawn;
}

void RunStringMotion::press(int x, bool leftButton) {
    xd = x - CX;
    if (leftButton)
        Clicked = true;
}

void RunStringMotion::move(int x, int width) {
    if (!Clicked)
        return;
    const int d = x - xd;
    if (d <= 0 && -d <= CWidth - width)
        CX = d;
}

} // namespace qor
