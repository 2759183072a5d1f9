// The complex controls and those drawn from several sections: combo boxes, spin boxes,
// sliders, scroll bars, progress bars and tabs.
#include "skin/skinmanager.h"
#include "widgets/skinstyle.h"

#include <QPainter>
#include <QStyleOption>

namespace qor {

bool SkinStyle::drawComboBox(const QStyleOptionComplex*, QPainter*, const QWidget*) const {
    return false;
}

bool SkinStyle::drawSpinBox(const QStyleOptionComplex*, QPainter*, const QWidget*) const {
    return false;
}

bool SkinStyle::drawSlider(const QStyleOptionComplex*, QPainter*, const QWidget*) const {
    return false;
}

bool SkinStyle::drawScrollBar(const QStyleOptionComplex*, QPainter*, const QWidget*) const {
    return false;
}

bool SkinStyle::drawProgressBar(ControlElement, const QStyleOption*, QPainter*,
                                const QWidget*) const {
    return false;
}

bool SkinStyle::drawTab(ControlElement, const QStyleOption*, QPainter*, const QWidget*) const {
    return false;
}

} // namespace qor
