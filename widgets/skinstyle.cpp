#include "widgets/skinstyle.h"

#include "skin/skinmanager.h"
#include "skin/skinpalette.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace qor {

SkinStyle::SkinStyle(const skin::SkinManager& skins)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    , m_skins(skins) {
    connect(&skins, &skin::SkinManager::skinChanged, this, &SkinStyle::restyle);
}

QPalette SkinStyle::standardPalette() const {
    return QProxyStyle::standardPalette();
}

void SkinStyle::polish(QPalette& palette) {
    QProxyStyle::polish(palette);
}

void SkinStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
}

void SkinStyle::unpolish(QWidget* widget) {
    QProxyStyle::unpolish(widget);
}

void SkinStyle::restyle() {}

skin::FrameState SkinStyle::frameState(const QStyleOption* option) {
    if (!(option->state & State_Enabled))
        return skin::FrameState::Disabled;
    if (option->state & (State_Sunken | State_On))
        return skin::FrameState::Pressed;
    if (option->state & State_MouseOver)
        return skin::FrameState::Hot;
    return skin::FrameState::Normal;
}

bool SkinStyle::drawSection(QPainter* painter, const QString& section, const QRect& rect,
                            skin::FrameState state) const {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage image = m_skins.paint(section, rect.size(), state, scale);
    if (image.isNull())
        return false;
    painter->drawImage(rect.topLeft(), image);
    return true;
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    if ((element == CE_ProgressBar || element == CE_ProgressBarGroove ||
         element == CE_ProgressBarContents) &&
        drawProgressBar(element, option, painter, widget))
        return;
    if ((element == CE_TabBarTab || element == CE_TabBarTabShape) &&
        drawTab(element, option, painter, widget))
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
    bool drawn = false;
    switch (control) {
    case CC_ComboBox:
        drawn = drawComboBox(option, painter, widget);
        break;
    case CC_SpinBox:
        drawn = drawSpinBox(option, painter, widget);
        break;
    case CC_Slider:
        drawn = drawSlider(option, painter, widget);
        break;
    case CC_ScrollBar:
        drawn = drawScrollBar(option, painter, widget);
        break;
    default:
        break;
    }
    if (!drawn)
        QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace qor
