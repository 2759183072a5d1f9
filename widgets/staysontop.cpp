/*
 * Sets the window's stay-on-top flag only when it differs from the current one, and re-shows a
 * window that was visible without activating it.
 */
#include "widgets/staysontop.h"

#include <QWidget>

namespace qor {

void setStaysOnTop(QWidget& window, bool on) {
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool visible = window.isVisible();
    const bool quiet = window.testAttribute(Qt::WA_ShowWithoutActivating);
    window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (visible)
        window.show();
    // Puts back the window's own no-activation setting.
    window.setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

} // namespace qor
