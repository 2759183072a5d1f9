// The complex controls and those drawn from several sections: combo boxes, spin boxes,
// sliders, scroll bars, progress bars and tabs.
//
// Every part is drawn where Fusion puts it (the base's sub-control and sub-element rects), so
// hit areas and layouts stay as they are; only the pictures come from the skin.
#include "skin/skinmanager.h"
#include "skin/skinpalette.h"
#include "widgets/skinsectionpaint.h"
#include "widgets/skinstyle.h"
#include "widgets/skinstyleparts.h"

#include <QAbstractSpinBox>
#include <QDateTime>
#include <QPainter>
#include <QSlider>
#include <QStyleOption>
#include <QTabBar>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <tuple>

namespace qor {

namespace {

using skin::FrameState;

using namespace styleparts;

// The slider's thumb at the size the main window's bars draw it.
constexpr QSize kThumbSize(12, 8);
// The slider's strip inside Fusion's (slightly thicker) groove.
constexpr int kStripThickness = 6;
// A disabled control shows through to its background this much.
constexpr qreal kDisabledOpacity = 0.5;
// A scroll bar's handle: how far it keeps from the track's sides, and how far its face is
// pulled towards the skin's edge colour.
constexpr int kHandleInset = 2;
constexpr qreal kHandleDepth = 0.6;

// Drawing from a skin that lacks any of these would mix the skin's parts with Fusion's.
bool hasSections(const skin::Skin& skin, std::initializer_list<QString> sections) {
    for (const QString& section : sections)
        if (!skin.hasSection(section))
            return false;
    return true;
}

QColor glyphColor(const QStyleOption* option, bool active = true) {
    return enabled(option) && active
               ? option->palette.color(QPalette::ButtonText)
               : option->palette.color(QPalette::Disabled, QPalette::ButtonText);
}

// A solid triangle pointing its way, centred in rect, sized to the button it sits on.
void drawArrow(QPainter* painter, const QRect& rect, Qt::ArrowType type, const QColor& color) {
    const qreal base = std::clamp(std::min(rect.width(), rect.height()) * 0.6, 5.0, 9.0);
    const qreal depth = base / 2;
    const QPointF c = QRectF(rect).center();
    QPolygonF triangle;
    switch (type) {
    case Qt::UpArrow:
        triangle << QPointF(c.x() - base / 2, c.y() + depth / 2)
                 << QPointF(c.x() + base / 2, c.y() + depth / 2)
                 << QPointF(c.x(), c.y() - depth / 2);
        break;
    case Qt::DownArrow:
        triangle << QPointF(c.x() - base / 2, c.y() - depth / 2)
                 << QPointF(c.x() + base / 2, c.y() - depth / 2)
                 << QPointF(c.x(), c.y() + depth / 2);
        break;
    case Qt::LeftArrow:
        triangle << QPointF(c.x() + depth / 2, c.y() - base / 2)
                 << QPointF(c.x() + depth / 2, c.y() + base / 2)
                 << QPointF(c.x() - depth / 2, c.y());
        break;
    default:
        triangle << QPointF(c.x() - depth / 2, c.y() - base / 2)
                 << QPointF(c.x() - depth / 2, c.y() + base / 2)
                 << QPointF(c.x() + depth / 2, c.y());
        break;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawPolygon(triangle);
    painter->restore();
}

// The spin box's plus and minus (QAbstractSpinBox::PlusMinus).
void drawPlusMinus(QPainter* painter, const QRect& rect, bool plus, const QColor& color) {
    const int arm = std::clamp(std::min(rect.width(), rect.height()) / 2 - 1, 2, 4);
    const QPoint c = rect.center();
    painter->fillRect(QRect(c.x() - arm, c.y(), 2 * arm + 1, 1), color);
    if (plus)
        painter->fillRect(QRect(c.x(), c.y() - arm, 1, 2 * arm + 1), color);
}

// A disabled control, drawn whole into a layer that is faded into its background, so its parts
// do not show through one another.
template <typename Draw>
void drawFaded(QPainter* painter, const QRect& rect, bool faded, qreal scale, Draw draw) {
    if (!faded) {
        draw(painter);
        return;
    }
    QImage layer((QSizeF(rect.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    QPainter inner(&layer);
    inner.setRenderHints(painter->renderHints());
    inner.setFont(painter->font());
    inner.translate(-rect.topLeft());
    draw(&inner);
    inner.end();
    painter->save();
    painter->setOpacity(painter->opacity() * kDisabledOpacity);
    painter->drawImage(rect.topLeft(), layer);
    painter->restore();
}

// The state of one part of a complex control (a scroll bar's arrow, a spin box's button).
FrameState partState(const QStyleOptionComplex* option, QStyle::SubControl part,
                     bool partEnabled = true) {
    if (!enabled(option) || !partEnabled)
        return FrameState::Disabled;
    if (!(option->activeSubControls & part))
        return FrameState::Normal;
    if (option->state & QStyle::State_Sunken)
        return FrameState::Pressed;
    return option->state & QStyle::State_MouseOver ? FrameState::Hot : FrameState::Normal;
}

// The slider's strip, centred across the groove.
QRect sliderStrip(const QRect& groove, bool horizontal) {
    if (horizontal)
        return {groove.left(), groove.top() + (groove.height() - kStripThickness) / 2,
                groove.width(), kStripThickness};
    return {groove.left() + (groove.width() - kStripThickness) / 2, groove.top(), kStripThickness,
            groove.height()};
}

// Where tabs of a shape meet their base: the current tab's accent faces it, and the other
// tabs step back from the far side.
struct TabSide {
    int rotation = 0; // degrees the north-facing picture turns
    bool mirrored = false;
    QMargins stepBack;
};

TabSide tabSide(QTabBar::Shape shape) {
    switch (shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        return {0, true, {0, 0, 0, 2}};
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        return {270, false, {2, 0, 0, 0}};
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        return {90, false, {0, 0, 2, 0}};
    default:
        return {0, false, {0, 2, 0, 0}};
    }
}

} // namespace

bool SkinStyle::drawComboBox(const QStyleOptionComplex* option, QPainter* painter,
                             const QWidget* widget) const {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo)
        return false;
    FrameState state = frameState(option);
    const bool focused = option->state & State_HasFocus;
    if (state == FrameState::Normal && focused)
        state = FrameState::Hot;
    // An editable combo box is a field with a button; the other kind is a button all over.
    if (!drawSection(painter, combo->editable ? kEdit : kCombo, option->rect, state))
        return false;
    if (combo->subControls & SC_ComboBoxArrow) {
        const QRect arrow = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
        drawArrow(painter, arrow, Qt::DownArrow, glyphColor(option));
    }
    if (focused && enabled(option))
        drawFocus(painter, option->rect, option);
    return true;
}

bool SkinStyle::drawSpinBox(const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const {
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (!spin || !hasSections(m_skins.skin(), {kEdit, kButton}))
        return false;
    const bool focused = option->state & State_HasFocus;
    if (spin->frame) {
        FrameState field = frameState(option);
        // The field itself is never pressed: only its buttons are.
        if (field == FrameState::Pressed || (field == FrameState::Normal && focused))
            field = FrameState::Hot;
        drawSection(painter, kEdit, option->rect, field);
    }
    if (spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
        const bool plusMinus = spin->buttonSymbols == QAbstractSpinBox::PlusMinus;
        for (const auto& [part, step, up] :
             {std::tuple{SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, true},
              std::tuple{SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, false}}) {
            if (!(spin->subControls & part))
                continue;
            const QRect rect = proxy()->subControlRect(CC_SpinBox, spin, part, widget);
            const bool stepEnabled = spin->stepEnabled & step;
            drawSection(painter, kButton, rect, partState(spin, part, stepEnabled));
            const QColor color = glyphColor(option, stepEnabled);
            if (plusMinus)
                drawPlusMinus(painter, rect, up, color);
            else
                drawArrow(painter, rect, up ? Qt::UpArrow : Qt::DownArrow, color);
        }
    }
    if (focused && enabled(option) && spin->frame)
        drawFocus(painter, option->rect, option);
    return true;
}

bool SkinStyle::drawSlider(const QStyleOptionComplex* option, QPainter* painter,
                           const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider || !hasSections(m_skins.skin(), {kTrack, kCompleted, kThumb, kThumbDown}))
        return false;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QRect groove = proxy()->subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect handle = proxy()->subControlRect(CC_Slider, slider, SC_SliderHandle, widget);

    drawFaded(painter, option->rect, !enabled(option), paintingScale(painter), [&](QPainter* p) {
        if ((slider->subControls & SC_SliderGroove) && groove.isValid()) {
            const QRect strip = sliderStrip(groove, horizontal);
            drawSection(p, kTrack, strip);
            // The covered part is cut from one painting of the whole strip, so moving the handle
            // paints nothing anew.
            QRect covered = strip;
            if (horizontal && slider->upsideDown)
                covered.setLeft(handle.center().x());
            else if (horizontal)
                covered.setRight(handle.center().x());
            else if (slider->upsideDown)
                covered.setTop(handle.center().y());
            else
                covered.setBottom(handle.center().y());
            p->save();
            p->setClipRect(covered, Qt::IntersectClip);
            drawAlong(p, kCompleted, strip, !horizontal);
            p->restore();
        }
        if ((slider->subControls & SC_SliderTickmarks) && slider->tickPosition != QSlider::NoTicks)
            drawTickMarks(slider, p, widget);
        if (slider->subControls & SC_SliderHandle) {
            const bool pressed =
                (slider->activeSubControls & SC_SliderHandle) && (slider->state & State_Sunken);
            QRect thumb(QPoint(), kThumbSize);
            thumb.moveCenter(handle.center());
            drawSection(p, pressed ? kThumbDown : kThumb, thumb);
            if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
                drawFocus(p, thumb.adjusted(-2, -2, 2, 2), option);
        }
    });
    return true;
}

bool SkinStyle::drawScrollBar(const QStyleOptionComplex* option, QPainter* painter,
                              const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar || !hasSections(m_skins.skin(), {kTrack, kButton}))
        return false;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const bool rightToLeft = bar->direction == Qt::RightToLeft;
    if (bar->subControls & SC_ScrollBarGroove)
        drawSection(painter, kTrack,
                    proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget),
                    enabled(option) ? FrameState::Normal : FrameState::Disabled);
    if (bar->subControls & SC_ScrollBarSlider)
        drawScrollHandle(painter,
                         proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget),
                         horizontal, partState(bar, SC_ScrollBarSlider));
    const Qt::ArrowType back =
        horizontal ? (rightToLeft ? Qt::RightArrow : Qt::LeftArrow) : Qt::UpArrow;
    const Qt::ArrowType forward =
        horizontal ? (rightToLeft ? Qt::LeftArrow : Qt::RightArrow) : Qt::DownArrow;
    for (const auto& [part, arrow] :
         {std::pair{SC_ScrollBarSubLine, back}, std::pair{SC_ScrollBarAddLine, forward}}) {
        if (!(bar->subControls & part))
            continue;
        const QRect rect = proxy()->subControlRect(CC_ScrollBar, bar, part, widget);
        if (rect.isEmpty())
            continue;
        drawSection(painter, kButton, rect, partState(bar, part));
        drawArrow(painter, rect, arrow, glyphColor(option));
    }
    return true;
}

void SkinStyle::drawScrollHandle(QPainter* painter, const QRect& rect, bool horizontal,
                                 FrameState state) const {
    // Narrower than the track, so the track's edge frames it on both sides.
    const QRect handle = horizontal ? rect.adjusted(0, kHandleInset, 0, -kHandleInset)
                                    : rect.adjusted(kHandleInset, 0, -kHandleInset, 0);
    if (handle.isEmpty())
        return;
    const qreal scale = paintingScale(painter);
    QImage image = m_skins.paint(kButton, handle.size(), state, scale);
    if (image.isNull())
        return;
    // BUTTON's face alone is the track's shade give or take a step (the light skin's is nearly
    // white on white): pulled towards the skin's edge colour, the handle stands out in every
    // skin and keeps the button's outline, corners and state shades.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter deepen(&image);
    deepen.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    deepen.setOpacity(kHandleDepth);
    deepen.fillRect(QRect(QPoint(), image.size()), m_edge);
    deepen.end();
    painter->drawImage(handle.topLeft(), image);
}

bool SkinStyle::drawProgressBar(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (!bar || !hasSections(m_skins.skin(), {kGauge, kCompleted}))
        return false;
    switch (element) {
    case CE_ProgressBar: {
        // The parts where Fusion lays them out, each drawn through this style; the label is
        // Fusion's.
        QStyleOptionProgressBar part = *bar;
        drawFaded(painter, bar->rect, !enabled(option), paintingScale(painter), [&](QPainter* p) {
            part.rect = proxy()->subElementRect(SE_ProgressBarGroove, bar, widget);
            proxy()->drawControl(CE_ProgressBarGroove, &part, p, widget);
            part.rect = proxy()->subElementRect(SE_ProgressBarContents, bar, widget);
            proxy()->drawControl(CE_ProgressBarContents, &part, p, widget);
        });
        if (bar->textVisible) {
            part.rect = proxy()->subElementRect(SE_ProgressBarLabel, bar, widget);
            // Over the covered part Fusion writes in the selection's text colour, which the
            // skin chose for its selection, not for this picture: the text there takes the
            // skin's text or field colour, whichever stands out more.
            const QImage covered = m_skins.paint(kCompleted, QSize(24, 12));
            if (!covered.isNull() && covered.pixelColor(12, 6).alpha() == 255) {
                const QColor under = covered.pixelColor(12, 6);
                const QColor text = part.palette.color(QPalette::Text);
                const QColor field = part.palette.color(QPalette::Base);
                part.palette.setColor(
                    QPalette::HighlightedText,
                    skin::contrast(text, under) >= skin::contrast(field, under) ? text : field);
            }
            proxy()->drawControl(CE_ProgressBarLabel, &part, painter, widget);
        }
        return true;
    }
    case CE_ProgressBarGroove:
        drawSection(painter, kGauge, bar->rect);
        return true;
    case CE_ProgressBarContents:
        drawProgress(bar, painter, widget);
        return true;
    default:
        return false;
    }
}

bool SkinStyle::drawTab(ControlElement element, const QStyleOption* option, QPainter* painter,
                        const QWidget* widget) const {
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (!tab || !hasSections(m_skins.skin(), {kBar, kBarTitle}))
        return false;
    const bool current = tab->state & State_Selected;
    if (element == CE_TabBarTab) {
        proxy()->drawControl(CE_TabBarTabShape, tab, painter, widget);
        // Fusion places the text, icon and close button; only its colour is the skin's: the
        // current tab's in the window's text colour, the others a little faded.
        QStyleOptionTab label = *tab;
        QColor text = tab->palette.color(QPalette::WindowText);
        if (!enabled(option))
            text.setAlphaF(0.45F);
        else if (!current)
            text.setAlphaF(0.7F);
        label.palette.setColor(QPalette::WindowText, text);
        proxy()->drawControl(CE_TabBarTabLabel, &label, painter, widget);
        return true;
    }

    const TabSide side = tabSide(tab->shape);
    const QRect rect = current ? tab->rect : tab->rect.marginsRemoved(side.stepBack);
    const qreal scale = paintingScale(painter);
    const QSize upright = side.rotation % 180 ? rect.size().transposed() : rect.size();
    QImage image = m_skins.paint(current ? kBarTitle : kBar, upright, FrameState::Normal, scale);
    if (image.isNull())
        return false;
    if (side.mirrored || side.rotation)
        image = turned(image, side.rotation, side.mirrored);
    painter->save();
    if (!enabled(option))
        painter->setOpacity(kDisabledOpacity);
    painter->drawImage(rect.topLeft(), image);
    if (!current && enabled(option) && (tab->state & State_MouseOver)) {
        // Under the mouse the tab lightens (or darkens, on a light skin) towards its text.
        QColor wash = tab->palette.color(QPalette::WindowText);
        wash.setAlpha(28);
        painter->fillRect(rect.adjusted(1, 1, -1, -1), wash);
    }
    painter->restore();
    return true;
}

void SkinStyle::drawAlong(QPainter* painter, const QString& section, const QRect& rect,
                          bool vertical) const {
    if (!vertical) {
        drawSection(painter, section, rect);
        return;
    }
    // A bar's pictures are drawn lying down; standing up, they turn, so their light side
    // stays at the same edge of the bar.
    const qreal scale = paintingScale(painter);
    const QImage image =
        m_skins.paint(section, rect.size().transposed(), FrameState::Normal, scale);
    if (image.isNull())
        return;
    painter->drawImage(rect.topLeft(), turned(image, 270, false));
}

QImage SkinStyle::turned(const QImage& image, int degrees, bool flipped) const {
    const Turn key{image.cacheKey(), degrees, flipped};
    if (const auto found = m_turned.constFind(key); found != m_turned.constEnd())
        return *found;
    QImage turn = flipped ? image.mirrored(false, true) : image;
    if (degrees) {
        turn = turn.transformed(QTransform().rotate(degrees));
        turn.setDevicePixelRatio(image.devicePixelRatio());
    }
    // A few bars and tabs at a few sizes each; a cache grown past that holds paintings the
    // skin's own cache has let go.
    constexpr qsizetype kMaxTurned = 32;
    if (m_turned.size() >= kMaxTurned)
        m_turned.clear();
    m_turned.insert(key, turn);
    return turn;
}

void SkinStyle::drawTickMarks(const QStyleOptionComplex* option, QPainter* painter,
                              const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider)
        return;
    // Where Fusion puts them, in the colour of the skin's edges.
    const QColor edge = m_edge.isValid() ? m_edge : slider->palette.color(QPalette::Mid);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const int tickSize = proxy()->pixelMetric(PM_SliderTickmarkOffset, slider, widget);
    const int available = proxy()->pixelMetric(PM_SliderSpaceAvailable, slider, widget);
    const int length = proxy()->pixelMetric(PM_SliderLength, slider, widget);
    int interval = slider->tickInterval;
    if (interval <= 0) {
        interval = slider->singleStep;
        if (sliderPositionFromValue(slider->minimum, slider->maximum, interval, available) -
                sliderPositionFromValue(slider->minimum, slider->maximum, 0, available) <
            3)
            interval = slider->pageStep;
    }
    interval = std::max(interval, 1);
    const QRect& r = slider->rect;
    const int span = (horizontal ? r.width() : r.height()) - length;
    painter->save();
    painter->setPen(edge);
    for (qint64 v = slider->minimum; v <= slider->maximum; v += interval) {
        const int pos = sliderPositionFromValue(slider->minimum, slider->maximum, int(v), span,
                                                slider->upsideDown) +
                        length / 2;
        const int extra = (v == slider->minimum || v == slider->maximum) ? 1 : 2;
        if (horizontal) {
            if (slider->tickPosition & QSlider::TicksAbove)
                painter->drawLine(pos, r.top() + extra, pos, r.top() + tickSize);
            if (slider->tickPosition & QSlider::TicksBelow)
                painter->drawLine(pos, r.bottom() - extra, pos, r.bottom() - tickSize);
        } else {
            if (slider->tickPosition & QSlider::TicksAbove)
                painter->drawLine(r.left() + extra, pos, r.left() + tickSize, pos);
            if (slider->tickPosition & QSlider::TicksBelow)
                painter->drawLine(r.right() - extra, pos, r.right() - tickSize, pos);
        }
    }
    painter->restore();
}

void SkinStyle::drawProgress(const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (!bar)
        return;
    // Inside the gauge's edge.
    const QRect inner = bar->rect.adjusted(2, 2, -2, -2);
    if (inner.isEmpty())
        return;
    const bool vertical = !(bar->state & State_Horizontal);
    const int span = vertical ? inner.height() : inner.width();
    // Vertical bars fill upwards, horizontal ones with the reading direction.
    bool fromEnd = vertical || bar->direction == Qt::RightToLeft;
    if (bar->invertedAppearance)
        fromEnd = !fromEnd;
    const bool busy = bar->minimum == 0 && bar->maximum == 0;
    int start = 0;
    int length = 0;
    if (busy) {
        // A quarter of the bar sweeping to and fro. Fusion's own drawing, kept off screen,
        // runs the animation that repaints the bar.
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter off(&scratch);
        QProxyStyle::drawControl(CE_ProgressBarContents, bar, &off, widget);
        off.end();
        constexpr qint64 kPeriod = 2400; // ms there and back
        const qint64 phase = QDateTime::currentMSecsSinceEpoch() % kPeriod;
        const qreal there = phase < kPeriod / 2 ? phase : kPeriod - phase;
        length = std::max(span / 4, 1);
        start = qRound((span - length) * there / (kPeriod / 2));
    } else {
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        if (range <= 0)
            return;
        const qint64 done = std::clamp<qint64>(qint64(bar->progress) - bar->minimum, 0, range);
        length = int(span * done / range);
        start = fromEnd ? span - length : 0;
    }
    if (length <= 0)
        return;
    const QRect covered = vertical
                              ? QRect(inner.left(), inner.top() + start, inner.width(), length)
                              : QRect(inner.left() + start, inner.top(), length, inner.height());
    painter->save();
    // Cut from one painting of the whole bar: a level meter moving every frame paints nothing
    // anew.
    painter->setClipRect(covered, Qt::IntersectClip);
    drawAlong(painter, kCompleted, inner, vertical);
    painter->restore();
}

} // namespace qor
