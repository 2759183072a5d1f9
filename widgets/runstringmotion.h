#pragma once

#include <random>

namespace qor {

enum TQORRunStringStyle { rsDefault, rsTop, rsBottom, rsRandom };

// Where the running string's caption is drawn, tick by tick: a new caption slides in from
// above or below, a caption wider than the control scrolls left and back with a one-tick rest
// at its start, and the mouse can drag it sideways. No widget: the control feeds it sizes and
// ticks, and paints the caption where it says.
class RunStringMotion {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };

    // The configured style; it takes effect with the next caption.
    TQORRunStringStyle configuredStyle = rsDefault;

    // A new caption in a control of that height. random picks the style for rsRandom.
    void textChanged(int height, std::mt19937& random);
    // A paint: remembers the caption's width; a caption that fits goes back to its start. True
    // when the caption is wider than the control (the hand cursor shows).
    bool painted(int captionWidth, int width);
    // One timer tick: paints, then moves. Returns where that paint drew the caption.
    Point tick(int captionWidth, int width);
    // The timer runs while this is true; every caption change sets it again.
    bool running() const { return m_running; }

    void press(int x, bool leftButton);
    void release() { m_dragging = false; }
    void move(int x, int width);

    Point position() const { return {m_captionX, m_captionY}; }
    TQORRunStringStyle effectiveStyle() const { return m_effectiveStyle; }

private:
    bool m_movingLeft = false; // a wide caption scrolls left; otherwise back towards its start
    bool m_dragging = false;   // the left button is down: the mouse moves the caption
    bool m_slidingIn = true;   // a new caption is still sliding in from above or below
    int m_captionX = 0;
    int m_captionY = 0;
    int m_captionWidth = 0; // measured at each paint
    int m_grabOffset = 0;   // the mouse's x less the caption's when the button went down
    TQORRunStringStyle m_effectiveStyle = rsDefault; // never rsRandom
    bool m_running = true;
};

} // namespace qor
