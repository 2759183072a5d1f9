/*
 * Builds the tray panel's skinned controls at fixed pixel places and repaints its TRAY face from
 * the skin manager, again on every skin change. A left press records the cursor's offset from the
 * panel. Later moves place the panel at the cursor minus that offset, snapped to the work area,
 * and the release ends the drag. Moves without a press report hover instead. The refresh timer
 * runs only while the panel is both playing and visible, which setPlaying, showEvent and hideEvent
 * each re-check.
 */
#include "widgets/traypanel.h"

#include "widgets/skinbutton.h"
#include "widgets/skinstyle.h"

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace qor {

int TrayVolumeSlider::valueAt(int x) const {
    // The floor of 1 keeps a slider 20 pixels wide or less from dividing by zero or by a negative.
    // At the panel's width of 52 the span is 32, so x = 26 gives lround(255 / 32 * 16) =
    // lround(127.5) = 128. Any x below 10 or above 42 clamps to the ends.
    const int span = std::max(width() - 20, 1);
    return std::clamp(int(std::lround(double(maximum()) / span * (x - 10))), minimum(), maximum());
}

TrayPanel::TrayPanel(const skin::SkinManager& skins, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_skins(skins) {
    setObjectName(QStringLiteral("TrayPanel"));
    setProperty(SkinStyle::kOwnFace, true);
    setFixedSize(kSize);
    setMouseTracking(true);
    // Each button takes its skin section as its object name and sits 17 by 17 at y = 2, with the
    // five transport buttons 18 pixels apart.
    const auto button = [this, &skins](const char* section, int x) {
        auto* b = new SkinButton(skins, QLatin1StringView(section), this);
        b->setObjectName(QLatin1StringView(section));
        b->setGeometry(x, 2, 17, 17);
        return b;
    };
    back = button("TRAY_BACK", 3);
    playPause = button("TRAY_PLAY", 21);
    stop = button("TRAY_STOP", 39);
    next = button("TRAY_NEXT", 57);
    open = button("TRAY_OPEN", 75);
    time = new QLabel(QStringLiteral("00:00/00:00"), this);
    time->setObjectName(QStringLiteral("time"));
    time->setGeometry(94, 5, 58, 11);
    time->setAlignment(Qt::AlignCenter);
    QFont small = time->font();
    small.setPixelSize(9);
    time->setFont(small);
    volume = new TrayVolumeSlider(this);
    volume->setObjectName(QStringLiteral("volume"));
    volume->setGeometry(154, 4, 52, 13);
    volume->setMaximum(255);
    // Every value change is forwarded, so showVolume must block signals to keep mirrored values
    // from coming back as user choices.
    connect(volume, &QAbstractSlider::valueChanged, this, &TrayPanel::volumeChosen);
    pin = button("TRAY_FIXPANEL", 209);
    pin->setCheckable(true);
    restore = button("TRAY_RESTORE", 228);
    // Applied once by hand, because skinChanged fires only on later changes.
    applySkin();
    connect(&skins, &skin::SkinManager::skinChanged, this, &TrayPanel::applySkin);
    // The timer is only configured here; updateRefresh alone starts it.
    m_refreshTimer.setInterval(kRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &TrayPanel::refreshDue);
}

void TrayPanel::setPlaying(bool playing) {
    m_playing = playing;
    updateRefresh();
}

void TrayPanel::updateRefresh() {
    if (m_playing && isVisible())
        m_refreshTimer.start();
    else
        m_refreshTimer.stop();
}

void TrayPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateRefresh();
}

void TrayPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateRefresh();
}

void TrayPanel::applySkin() {
    const skin::Skin& skin = m_skins.skin();
    QPalette palette = time->palette();
    palette.setColor(QPalette::WindowText, skin.fontColor());
    time->setPalette(palette);
    volume->setPictures(
        m_skins.trackBarPictures(skin.color(QStringLiteral("TRAY")), devicePixelRatioF()));
    update();
}

QPoint TrayPanel::snapped(QPoint wanted, QSize size, const QRect& area) {
    QPoint at = wanted;
    // Left is tested before right and top before bottom. For example, with area x from 0 to 1919
    // and width 248, wanted x = 1668 puts the right edge at 1915, 4 from 1919, so x becomes 1919 -
    // 248 + 1 = 1672.
    if (std::abs(at.x() - area.left()) < kSnap)
        at.setX(area.left());
    else if (std::abs(at.x() + size.width() - 1 - area.right()) < kSnap)
        at.setX(area.right() - size.width() + 1);
    if (std::abs(at.y() - area.top()) < kSnap)
        at.setY(area.top());
    else if (std::abs(at.y() + size.height() - 1 - area.bottom()) < kSnap)
        at.setY(area.bottom() - size.height() + 1);
    return at;
}

QPoint TrayPanel::defaultPosition(const QRect& screen, const QRect& available, const QRect& icon,
                                  QSize size) {
    QRect area = available;
    // An invalid icon, or one on another screen, leaves the whole work area.
    if (icon.isValid() && screen.intersects(icon)) {
        // The edge nearest to the icon; in a corner a bar along the bottom or top is likelier
        // than one down the side.
        const int toBottom = screen.bottom() - icon.bottom();
        const int toTop = icon.top() - screen.top();
        const int toRight = screen.right() - icon.right();
        const int toLeft = icon.left() - screen.left();
        // The icon sits in its strip with as much room on its inner side as on its outer.
        const int nearest = std::min({toBottom, toTop, toRight, toLeft});
        // Example: a 1080-high screen with the icon from y 1050 to 1073 gives toBottom = 6, so the
        // area ends at 1050 - 1 - 6 = 1043.
        if (nearest == toBottom)
            area.setBottom(std::min(area.bottom(), icon.top() - 1 - toBottom));
        else if (nearest == toTop)
            area.setTop(std::max(area.top(), icon.bottom() + 1 + toTop));
        else if (nearest == toRight)
            area.setRight(std::min(area.right(), icon.left() - 1 - toRight));
        else
            area.setLeft(std::max(area.left(), icon.right() + 1 + toLeft));
    }
    // Continuing the example, a 21-high panel on a 1920-wide screen gets its corner at (1672,
    // 1023).
    const QPoint corner(area.right() - size.width() + 1, area.bottom() - size.height() + 1);
    // Never off the work area's top or left, however little room the strip leaves.
    return QPoint(std::max(corner.x(), available.left()), std::max(corner.y(), available.top()));
}

void TrayPanel::showVolume(int value) {
    // The blocker restores signals when it leaves scope, so only this one setValue goes
    // unreported.
    const QSignalBlocker quiet(volume);
    volume->setValue(value);
}

void TrayPanel::setVolumeHint(const QString& hint) {
    volume->setToolTip(hint);
}

void TrayPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), m_skins.paint(QStringLiteral("TRAY"), size(),
                                            skin::FrameState::Normal, devicePixelRatioF()));
}

void TrayPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Keeps the panel's grip point under the cursor for the whole drag.
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void TrayPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        Q_EMIT hovered();
        return;
    }
    const QPoint wanted = event->globalPosition().toPoint() - m_dragOffset;
    // Without a screen or a valid area, the raw position is used unsnapped.
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    const QPoint at = area.isValid() ? snapped(wanted, size(), area) : wanted;
    // A snap can hold the panel still while the cursor moves; dragged is emitted only for real
    // moves.
    if (at != pos()) {
        move(at);
        Q_EMIT dragged();
    }
}

void TrayPanel::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}

void TrayPanel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Leaving into a child button still keeps the cursor within the panel's screen geometry, so
    // left is emitted only when the cursor is really outside.
    if (!geometry().contains(QCursor::pos()))
        Q_EMIT left();
}

} // namespace qor
