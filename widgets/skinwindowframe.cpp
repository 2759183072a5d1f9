#include "widgets/skinwindowframe.h"

#include "widgets/skinbutton.h"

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
    , m_close(new SkinButton(skins, QStringLiteral("CLOSE_BTN"), this)) {
    setObjectName(QStringLiteral("SkinWindowFrame"));
    m_close->setObjectName(QStringLiteral("CLOSE_BTN"));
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
    m_edges[1]->setGeometry(w - kResizeBorder, 0, kResizeBorder, h);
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
    painter.drawImage(rect(), m_skins.paint(m_titleSection, size(), skin::FrameState::Normal,
                                            devicePixelRatioF()));
    const QColor fontColor = m_skins.skin().fontColor();
    painter.setPen(fontColor.isValid() ? fontColor : palette().color(QPalette::WindowText));
    const QRect text(kTextLeft, 0, std::max(m_close->x() - 4 - kTextLeft, 0), height());
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(m_window.windowTitle(), Qt::ElideRight, text.width()));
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
