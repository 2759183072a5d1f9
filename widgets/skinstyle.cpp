#include "widgets/skinstyle.h"

#include "skin/skinmanager.h"
#include "skin/skinpalette.h"
#include "widgets/skinsectionpaint.h"
#include "widgets/skinstyleparts.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialogButtonBox>
#include <QIconEngine>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolTip>

namespace qor {

namespace {

using skin::FrameState;
using namespace styleparts;

// Marks the windows this style gave a styled background, so that only those lose it again.
constexpr const char* kFormBackground = "skinFormBackground";

// An area larger than this (in device-independent pixels) is cut from a painting of the section
// only as large as its borders, stretched by the painter: a painting at every size a window is
// dragged through would each stay in the skin's cache.
constexpr qint64 kLargeArea = 96 * 96;

// The corner radius of the shipped fields and buttons, which focus outlines follow.
constexpr qreal kFocusRadius = 3;

// Windows and dialogs get the skin's window face; pop-ups, tool tips and windows that paint
// their whole face themselves do not.
bool takesForm(const QWidget* widget) {
    if (!widget || !widget->isWindow() || widget->property(SkinStyle::kOwnFace).toBool())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// Controls that Fusion leaves without hover events but whose sections have a hot look.
bool takesHover(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// A field's frame: focus or the mouse over it lights it, a read-only one looks disabled (its
// text stays as it is).
FrameState fieldState(const QStyleOption* option) {
    if (!enabled(option) || (option->state & QStyle::State_ReadOnly))
        return FrameState::Disabled;
    if (option->state & (QStyle::State_HasFocus | QStyle::State_MouseOver))
        return FrameState::Hot;
    return FrameState::Normal;
}

// A check box's or radio button's frame: being on is the mark's business, not the frame's.
FrameState indicatorState(const QStyleOption* option) {
    if (!enabled(option))
        return FrameState::Disabled;
    if (option->state & QStyle::State_Sunken)
        return FrameState::Pressed;
    if (option->state & QStyle::State_MouseOver)
        return FrameState::Hot;
    return FrameState::Normal;
}

const QString& buttonSection(const QWidget* widget) {
    if (!widget)
        return kButton;
    const QByteArray kind = widget->property(SkinStyle::kButtonKind).toByteArray();
    if (kind == "web")
        return kWebButton;
    if (kind == "big" || qobject_cast<const QDialogButtonBox*>(widget->parentWidget()))
        return kBigButton;
    return kButton;
}

// A message box's icon, drawn anew at whatever size it is asked for: a filled sign with its
// mark, in colours taken when the icon is made.
class MessageIconEngine : public QIconEngine {
public:
    MessageIconEngine(QStyle::StandardPixmap kind, const QColor& sign, const QColor& mark)
        : m_kind(kind)
        , m_sign(sign)
        , m_mark(mark) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal side = std::min(rect.width(), rect.height());
        if (side <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * 0.5);
        // Drawn in a unit square centred in rect.
        painter->translate(QRectF(rect).center() - QPointF(side / 2, side / 2));
        painter->scale(side, side);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_sign);
        if (m_kind == QStyle::SP_MessageBoxWarning) {
            QPen edge(m_sign, 0.1);
            edge.setJoinStyle(Qt::RoundJoin);
            painter->setPen(edge);
            painter->drawPolygon(
                QPolygonF({QPointF(0.5, 0.1), QPointF(0.93, 0.86), QPointF(0.07, 0.86)}));
        } else {
            painter->drawEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
        }
        QPen stroke(m_mark, 0.12);
        stroke.setCapStyle(Qt::RoundCap);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(stroke);
        const auto dot = [&](QPointF centre) {
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_mark);
            painter->drawEllipse(centre, 0.075, 0.075);
            painter->restore();
        };
        switch (m_kind) {
        case QStyle::SP_MessageBoxInformation:
            dot(QPointF(0.5, 0.29));
            painter->drawLine(QPointF(0.5, 0.46), QPointF(0.5, 0.73));
            break;
        case QStyle::SP_MessageBoxQuestion: {
            QPainterPath hook;
            const QRectF bend(0.37, 0.22, 0.26, 0.26);
            hook.arcMoveTo(bend, 160);
            hook.arcTo(bend, 160, -250);
            hook.lineTo(0.5, 0.58);
            painter->drawPath(hook);
            dot(QPointF(0.5, 0.75));
            break;
        }
        case QStyle::SP_MessageBoxWarning:
            painter->drawLine(QPointF(0.5, 0.38), QPointF(0.5, 0.6));
            dot(QPointF(0.5, 0.74));
            break;
        default:
            painter->drawLine(QPointF(0.35, 0.35), QPointF(0.65, 0.65));
            painter->drawLine(QPointF(0.65, 0.35), QPointF(0.35, 0.65));
            break;
        }
        painter->restore();
    }

    // QIcon asks for the size in device pixels and sets the ratio on what it gets, so the
    // drawing is sharp at any density.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new MessageIconEngine(*this); }

private:
    QStyle::StandardPixmap m_kind;
    QColor m_sign;
    QColor m_mark;
};

// The lighter and the darker of two colours.
const QColor& lighterOf(const QColor& a, const QColor& b) {
    return a.lightnessF() >= b.lightnessF() ? a : b;
}
const QColor& darkerOf(const QColor& a, const QColor& b) {
    return a.lightnessF() < b.lightnessF() ? a : b;
}

// Warnings and errors keep their meaning's colours whatever the skin's hue.
const QColor kWarning(0xf0, 0xa8, 0x20);
const QColor kCritical(0xd9, 0x45, 0x3b);

} // namespace

SkinStyle::SkinStyle(const skin::SkinManager& skins)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    , m_skins(skins) {
    readColours();
    connect(&skins, &skin::SkinManager::skinChanged, this, &SkinStyle::restyle);
}

void SkinStyle::readColours() {
    m_palette = skin::paletteOf(m_skins);
    // The edge every framed face is drawn with, read where a panel's left edge runs straight.
    const QImage panel = m_skins.paint(kPanel, QSize(24, 24));
    m_edge = panel.isNull() ? m_palette.color(QPalette::Mid) : panel.pixelColor(0, 12);
    m_edge.setAlpha(255);
}

QPalette SkinStyle::standardPalette() const {
    return m_palette;
}

void SkinStyle::polish(QPalette& palette) {
    palette = m_palette;
}

void SkinStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (takesForm(widget) && !widget->testAttribute(Qt::WA_StyledBackground)) {
        widget->setAttribute(Qt::WA_StyledBackground);
        widget->setProperty(kFormBackground, true);
    }
    // A field and a tab light up under the mouse, which they only learn of with hover events.
    if (takesHover(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void SkinStyle::unpolish(QWidget* widget) {
    if (widget->property(kFormBackground).toBool()) {
        widget->setAttribute(Qt::WA_StyledBackground, false);
        widget->setProperty(kFormBackground, QVariant());
    }
    if (takesHover(widget))
        widget->setAttribute(Qt::WA_Hover, false);
    QProxyStyle::unpolish(widget);
}

void SkinStyle::restyle() {
    readColours();
    m_turned.clear();
    // One palette change reaches every widget that does not keep a palette of its own; windows
    // then repaint once each, since new pictures may come with unchanged colours. Nothing is
    // polished again: sizes do not change with the skin.
    if (QApplication::style() == this)
        QApplication::setPalette(m_palette);
    QToolTip::setPalette(m_palette);
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible())
            window->update();
}

QIcon SkinStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                              const QWidget* widget) const {
    const QColor text = m_palette.color(QPalette::HighlightedText);
    const QColor field = m_palette.color(QPalette::Base);
    // A sign in the accent or in red is a saturated middle tone: a light mark reads on it in
    // every skin; the amber one takes a dark mark.
    switch (standardIcon) {
    case SP_MessageBoxInformation:
    case SP_MessageBoxQuestion:
        return QIcon(new MessageIconEngine(standardIcon, m_palette.color(QPalette::Link),
                                           lighterOf(text, field)));
    case SP_MessageBoxWarning:
        return QIcon(new MessageIconEngine(standardIcon, kWarning, darkerOf(text, field)));
    case SP_MessageBoxCritical:
        return QIcon(new MessageIconEngine(standardIcon, kCritical, lighterOf(text, field)));
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

int SkinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    // The big buttons' faces carry the captions alone; the desktop's icons beside them would
    // be another theme's.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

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
    const qreal scale = paintingScale(painter);
    if (qint64(rect.width()) * rect.height() > kLargeArea)
        return drawStretchedSection(painter, m_skins, section, rect, state, scale);
    const QImage image = m_skins.paint(section, rect.size(), state, scale);
    if (image.isNull())
        return false;
    painter->drawImage(rect.topLeft(), image);
    return true;
}

QColor SkinStyle::accent(const QStyleOption* option) const {
    return m_palette.color(enabled(option) ? QPalette::Active : QPalette::Disabled, QPalette::Link);
}

void SkinStyle::drawFocus(QPainter* painter, const QRect& rect, const QStyleOption* option) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(accent(option), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kFocusRadius,
                             kFocusRadius);
    painter->restore();
}

bool SkinStyle::drawButtonPanel(const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // A flat button shows its face only under the mouse or pressed, as an auto-raise tool
    // button does.
    if (button && (button->features & QStyleOptionButton::Flat) &&
        !(option->state & (State_Sunken | State_On | State_MouseOver)))
        return false;
    if (!drawSection(painter, buttonSection(widget), option->rect, frameState(option)))
        return false;
    if ((option->state & State_HasFocus) && qobject_cast<const QPushButton*>(widget))
        drawFocus(painter, option->rect, option);
    return true;
}

bool SkinStyle::drawCheckIndicator(const QStyleOption* option, QPainter* painter) const {
    if (!drawSection(painter, kEdit, option->rect, indicatorState(option)))
        return false;
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal side = std::min(box.width(), box.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option->state & State_NoChange) {
        const qreal thickness = std::max(2.0, side * 0.16);
        QRectF dash(0, 0, side * 0.5, thickness);
        dash.moveCenter(box.center());
        painter->fillRect(dash, accent(option));
    } else if (option->state & State_On) {
        QPen pen(accent(option), std::max(1.5, side * 0.16));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        const QPointF origin = box.topLeft();
        QPainterPath mark;
        mark.moveTo(origin + QPointF(side * 0.24, side * 0.52));
        mark.lineTo(origin + QPointF(side * 0.43, side * 0.72));
        mark.lineTo(origin + QPointF(side * 0.77, side * 0.3));
        painter->drawPath(mark);
    }
    painter->restore();
    return true;
}

bool SkinStyle::drawRadioIndicator(const QStyleOption* option, QPainter* painter) const {
    const QMargins borders = sectionBorders(m_skins.skin(), kRadio);
    const QRect rect = option->rect;
    // Nine-slice borders wider than the indicator would cut the round picture into a notched
    // one: it is painted at the size its corners need and scaled down whole.
    const QSize whole(std::max(rect.width(), borders.left() + borders.right()),
                      std::max(rect.height(), borders.top() + borders.bottom()));
    const QImage image =
        m_skins.paint(kRadio, whole, indicatorState(option), paintingScale(painter));
    if (image.isNull())
        return false;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawImage(QRectF(rect), image);
    if (option->state & State_On) {
        const qreal radius = std::min(rect.width(), rect.height()) * 0.22;
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent(option));
        painter->drawEllipse(QRectF(rect).center(), radius, radius);
    }
    painter->restore();
    return true;
}

bool SkinStyle::drawSkinnedPrimitive(PrimitiveElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const {
    switch (element) {
    case PE_Widget:
        return takesForm(widget) && drawSection(painter, kForm, option->rect);
    case PE_Frame: {
        // Fusion draws a combo box's list in the menu look.
        if (widget && widget->inherits("QComboBoxPrivateContainer")) {
            proxy()->drawPrimitive(PE_PanelMenu, option, painter, widget);
            return true;
        }
        const FrameState state = enabled(option) ? FrameState::Normal : FrameState::Disabled;
        // Lists and other scrolled areas, and sunken frames, read as fields; raised ones as
        // panels.
        const bool field =
            qobject_cast<const QAbstractScrollArea*>(widget) || (option->state & State_Sunken);
        return drawSection(painter, field ? kEdit : kPanel, option->rect, state);
    }
    case PE_FrameGroupBox: {
        // Fusion's frame leaves room for the title above it.
        QRect frame = option->rect;
        if (!widget || frame.top() == widget->rect().top())
            frame.setTop(frame.top() +
                         std::max(proxy()->pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                                  option->fontMetrics.height()) +
                         3);
        return drawSection(painter, kGroupBox, frame);
    }
    case PE_PanelLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // A frameless edit (inside a combo or spin box) is only its field's colour.
        if (!frame || frame->lineWidth <= 0)
            return false;
        if (!drawSection(painter, kEdit, option->rect, fieldState(option)))
            return false;
        if (option->state & State_HasFocus)
            drawFocus(painter, option->rect, option);
        return true;
    }
    case PE_FrameLineEdit:
        return drawSection(painter, kEdit, option->rect, fieldState(option));
    case PE_PanelButtonCommand:
        return drawButtonPanel(option, painter, widget);
    case PE_PanelButtonTool:
        // An auto-raise button shows its face only when hot, pressed or on.
        if ((option->state & State_AutoRaise) &&
            !(option->state & (State_MouseOver | State_Sunken | State_On)))
            return true;
        return drawSection(painter, kButton, option->rect, frameState(option));
    case PE_IndicatorCheckBox:
        return drawCheckIndicator(option, painter);
    case PE_IndicatorRadioButton:
        return drawRadioIndicator(option, painter);
    case PE_FrameFocusRect:
        // Shown whenever a control has the focus, not only after a key moved it there.
        drawFocus(painter, option->rect, option);
        return true;
    case PE_PanelMenu:
        return drawSection(painter, kPanel, option->rect);
    case PE_FrameMenu:
        return m_skins.skin().hasSection(kPanel);
    case PE_PanelTipLabel:
        return drawSection(painter, kHint, option->rect);
    default:
        return false;
    }
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    if (!drawSkinnedPrimitive(element, option, painter, widget))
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
    switch (element) {
    case CE_PushButtonBevel:
        // Fusion leaves a flat button bare until it is down; under the mouse it shows its face
        // here (the rest of the bevel, a menu arrow, is still Fusion's).
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            button && (button->features & QStyleOptionButton::Flat) &&
            (option->state & State_MouseOver) && enabled(option) &&
            !(option->state & (State_Sunken | State_On)))
            drawButtonPanel(option, painter, widget);
        break;
    case CE_PushButtonLabel:
        // A link button's caption is written in the link colour.
        if (buttonSection(widget) == kWebButton) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton link = *button;
                for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                    link.palette.setBrush(group, QPalette::ButtonText,
                                          link.palette.brush(group, QPalette::Link));
                QProxyStyle::drawControl(element, &link, painter, widget);
                return;
            }
        }
        break;
    case CE_HeaderSection:
    case CE_HeaderEmptyArea:
        // A list's column heads are a bar of the skin's, as the playlist's tab bar is; each head
        // reaches a pixel into the next, so neighbours share one dividing line.
        if (drawSection(painter, kBar, option->rect.adjusted(0, 0, 1, 0))) {
            if (element == CE_HeaderSection && enabled(option) &&
                (option->state & (State_Sunken | State_MouseOver))) {
                // Under the mouse or pressed the head lightens (or darkens, on a light skin)
                // towards its text.
                QColor wash = option->palette.color(QPalette::ButtonText);
                wash.setAlpha(option->state & State_Sunken ? 48 : 28);
                painter->fillRect(option->rect.adjusted(1, 1, -1, -1), wash);
            }
            return;
        }
        break;
    case CE_MenuItem:
        // Separators are the skin's edge line.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty()) {
            const int margin = 5;
            const QRect& r = item->rect;
            painter->fillRect(QRect(r.left() + margin, r.center().y(), r.width() - 2 * margin, 1),
                              m_edge);
            return;
        }
        break;
    case CE_ShapedFrame:
        // Dividing lines are the skin's edge line, one pixel, where Fusion would shade two.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            frame && (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::VLine)) {
            const QRect& r = frame->rect;
            const QColor line =
                enabled(option) ? m_edge
                                : skin::mixed(m_edge, option->palette.color(QPalette::Window), 0.5);
            if (frame->frameShape == QFrame::HLine)
                painter->fillRect(QRect(r.left(), r.center().y(), r.width(), 1), line);
            else
                painter->fillRect(QRect(r.center().x(), r.top(), 1, r.height()), line);
            return;
        }
        break;
    default:
        break;
    }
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

} // namespace qor
