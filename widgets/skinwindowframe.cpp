#include "widgets/skinwindowframe.h"

#include "widgets/skinbutton.h"
#include "widgets/skinsectionpaint.h"

#include <QChildEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

namespace qor {

namespace {

constexpr int kCloseSize = 17;
constexpr int kTextLeft = 8;
// The title of a window in the background shows this much of its colour over the bar.
constexpr qreal kInactiveOpacity = 0.55;

const QString kCloseSection = QStringLiteral("CLOSE_BTN");
const QString kPanel = QStringLiteral("PANEL");

bool hasPicture(const skin::Skin& skin, const QString& section) {
    const auto& sections = skin.definition().sections;
    const auto found = sections.constFind(section);
    return found != sections.constEnd() && !found->image.isEmpty();
}

// CLOSE_BTN, or where the skin has none a cross in the text colour, so a window can always be
// closed from its bar.
class CloseButton : public SkinButton {
public:
    CloseButton(const skin::SkinManager& skins, QWidget* parent)
        : SkinButton(skins, kCloseSection, parent)
        , m_skins(skins) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (hasPicture(m_skins.skin(), kCloseSection)) {
            SkinButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                     QPalette::WindowText);
        if (isDown() || underMouse()) {
            QColor wash = ink;
            wash.setAlpha(isDown() ? 60 : 32);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
        QPen pen(ink, 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QRectF cross = QRectF(rect()).adjusted(5, 5, -5, -5);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }

private:
    const skin::SkinManager& m_skins;
};

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((top && left) || (bottom && right))
        return Qt::SizeFDiagCursor;
    if ((top && right) || (bottom && left))
        return Qt::SizeBDiagCursor;
    return left || right ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

SkinWindowFrame* SkinWindowFrame::attach(QWidget& window, const skin::SkinManager& skins,
                                         const QString& titleSection, bool resizable) {
    // Changing the flags takes a shown window off the screen.
    const bool shown = window.isVisible();
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    if (QLayout* layout = window.layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setTop(margins.top() + kTitleHeight);
        layout->setContentsMargins(margins);
    }
    auto* frame = new SkinWindowFrame(window, skins, titleSection, resizable);
    if (shown)
        window.show();
    return frame;
}

SkinWindowFrame::SkinWindowFrame(QWidget& window, const skin::SkinManager& skins,
                                 const QString& titleSection, bool resizable)
    : QWidget(&window)
    , m_window(window)
    , m_skins(skins)
    , m_titleSection(titleSection)
    , m_resizable(resizable)
    , m_close(new CloseButton(skins, this)) {
    setObjectName(QStringLiteral("SkinWindowFrame"));
    m_close->setObjectName(kCloseSection);
    // close(), not hide(): a window that only hides on closing does so in its closeEvent.
    connect(m_close, &QAbstractButton::clicked, &m_window, &QWidget::close);
    connect(&skins, &skin::SkinManager::skinChanged, this, qOverload<>(&QWidget::update));
    if (m_resizable) {
        setMouseTracking(true);
        for (QWidget*& edge : m_edges) {
            edge = new QWidget(&window);
            edge->setObjectName(QStringLiteral("SkinWindowFrameEdge"));
            edge->setMouseTracking(true);
            edge->installEventFilter(this);
        }
    }
    window.installEventFilter(this);
    place();
    raiseOverChildren();
}

void SkinWindowFrame::place() {
    const int w = m_window.width();
    const int h = m_window.height();
    setGeometry(0, 0, w, kTitleHeight);
    const int margin = (kTitleHeight - kCloseSize) / 2;
    m_close->setGeometry(w - kCloseSize - margin - 1, margin, kCloseSize, kCloseSize);
    if (!m_resizable)
        return;
    m_edges[0]->setGeometry(0, 0, kResizeBorder, h);
    // The right edge starts below the bar, whose close button reaches into it: the bar resizes
    // from its own right end around the button.
    m_edges[1]->setGeometry(w - kResizeBorder, kTitleHeight, kResizeBorder, h - kTitleHeight);
    m_edges[2]->setGeometry(0, h - kResizeBorder, w, kResizeBorder);
}

void SkinWindowFrame::raiseOverChildren() {
    raise();
    for (QWidget* edge : m_edges)
        if (edge)
            edge->raise();
}

Qt::Edges SkinWindowFrame::edgesAt(QPoint inWindow) const {
    Qt::Edges edges;
    if (!m_resizable)
        return edges;
    if (m_window.minimumWidth() != m_window.maximumWidth()) {
        if (inWindow.x() < kResizeBorder)
            edges |= Qt::LeftEdge;
        else if (inWindow.x() >= m_window.width() - kResizeBorder)
            edges |= Qt::RightEdge;
    }
    if (m_window.minimumHeight() != m_window.maximumHeight()) {
        if (inWindow.y() < kResizeBorder)
            edges |= Qt::TopEdge;
        else if (inWindow.y() >= m_window.height() - kResizeBorder)
            edges |= Qt::BottomEdge;
    }
    return edges;
}

void SkinWindowFrame::showResizeCursor(QWidget& over, QPoint inWindow) {
    const Qt::Edges edges = edgesAt(inWindow);
    if (edges)
        over.setCursor(cursorFor(edges));
    else
        over.unsetCursor();
}

void SkinWindowFrame::press(QPoint inWindow, QPoint global) {
    const Qt::Edges edges = edgesAt(inWindow);
    // The window manager's own move and resize snap to the screen and to other windows and
    // tell the window its places as it goes; by hand only where there is none to ask (no
    // window manager, or a platform without one).
    if (QWindow* handle = m_window.windowHandle()) {
        if (edges ? handle->startSystemResize(edges) : handle->startSystemMove())
            return;
    }
    m_drag = Drag{edges, global, m_window.geometry()};
}

bool SkinWindowFrame::follow(QPoint global) {
    if (!m_drag)
        return false;
    const QPoint travel = global - m_drag->pressedAt;
    QRect bounds = m_drag->startGeometry;
    const Qt::Edges edges = m_drag->edges;
    if (!edges) {
        m_window.move(bounds.topLeft() + travel);
        return true;
    }
    const QSize least = m_window.minimumSize();
    const QSize most = m_window.maximumSize();
    // The edge opposite the dragged one stays where it was.
    if (edges & Qt::LeftEdge)
        bounds.setLeft(std::clamp(bounds.left() + travel.x(), bounds.right() + 1 - most.width(),
                                  bounds.right() + 1 - least.width()));
    else if (edges & Qt::RightEdge)
        bounds.setRight(std::clamp(bounds.right() + travel.x(), bounds.left() - 1 + least.width(),
                                   bounds.left() - 1 + most.width()));
    if (edges & Qt::TopEdge)
        bounds.setTop(std::clamp(bounds.top() + travel.y(), bounds.bottom() + 1 - most.height(),
                                 bounds.bottom() + 1 - least.height()));
    else if (edges & Qt::BottomEdge)
        bounds.setBottom(std::clamp(bounds.bottom() + travel.y(), bounds.top() - 1 + least.height(),
                                    bounds.top() - 1 + most.height()));
    m_window.setGeometry(bounds);
    return true;
}

void SkinWindowFrame::release() {
    m_drag.reset();
}

bool SkinWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            place();
            break;
        case QEvent::WindowTitleChange:
        case QEvent::ActivationChange:
            update();
            break;
        case QEvent::ChildAdded:
            // A child made later stacks over the earlier ones, the bar among them.
            if (static_cast<QChildEvent*>(event)->child()->isWidgetType())
                raiseOverChildren();
            break;
        default:
            break;
        }
        return false;
    }
    const auto edge = std::find(m_edges.begin(), m_edges.end(), watched);
    if (edge == m_edges.end() || !*edge)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            press((*edge)->mapTo(&m_window, mouse->position().toPoint()),
                  mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!follow(mouse->globalPosition().toPoint()))
            showResizeCursor(**edge, (*edge)->mapTo(&m_window, mouse->position().toPoint()));
        return true;
    }
    case QEvent::MouseButtonRelease:
        release();
        return true;
    default:
        return false;
    }
}

void SkinWindowFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal scale = devicePixelRatioF();
    const QPalette& colours = palette();
    // A skin without the window's title section shows its panel face there, or failing that the
    // window's colour with an edge line under it.
    if (!drawStretchedSection(&painter, m_skins, m_titleSection, rect(), skin::FrameState::Normal,
                              scale) &&
        !drawStretchedSection(&painter, m_skins, kPanel, rect(), skin::FrameState::Normal, scale)) {
        painter.fillRect(rect(), colours.color(QPalette::Window));
        painter.fillRect(0, height() - 1, width(), 1, colours.color(QPalette::Mid));
    }
    // Without the desktop's frame the title is the one sign of which window has the keyboard:
    // a window in the background writes it dimmer.
    if (!m_window.isActiveWindow())
        painter.setOpacity(kInactiveOpacity);
    painter.setPen(colours.color(QPalette::WindowText));
    const QRect area(kTextLeft, 0, std::max(m_close->x() - 4 - kTextLeft, 0), height());
    painter.drawText(
        area, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(m_window.windowTitle(), Qt::ElideRight, area.width()));
}

void SkinWindowFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        press(mapTo(&m_window, event->position().toPoint()), event->globalPosition().toPoint());
}

void SkinWindowFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!follow(event->globalPosition().toPoint()))
        showResizeCursor(*this, mapTo(&m_window, event->position().toPoint()));
}

void SkinWindowFrame::mouseReleaseEvent(QMouseEvent*) {
    release();
}

} // namespace qor
