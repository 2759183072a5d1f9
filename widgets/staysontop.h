#pragma once

class QWidget;

namespace qor {

// Puts a window above all others or back among them. Changing the flag re-creates the native
// window and hides it: a window that showed comes back in its place without taking the focus.
void setStaysOnTop(QWidget& window, bool on);

} // namespace qor
