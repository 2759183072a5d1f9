#pragma once

#include "widgets/skintrackbar.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace qor {

class SkinButton;

// The tray panel's volume slider: a press puts it at 255 / (width - 20) * (x - 10), so the
// ten pixels at either end are the two extremes.
class TrayVolumeSlider : public SkinTrackBar {
    Q_OBJECT
public:
    using SkinTrackBar::SkinTrackBar;

protected:
    int valueAt(int x) const override;
};

// The strip left on the desktop in tray mode: transport buttons, the time, the volume, the
// pin and the restore button on the skin's TRAY face. It drags with the mouse and snaps to the
// screen's edges; the tray mode decides what it shows.
class TrayPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{248, 21};
    // How near an edge of the screen the panel snaps to it.
    static constexpr int kSnap = 10;

    explicit TrayPanel(const skin::SkinManager& skins, QWidget* parent = nullptr);

    SkinButton* back;
    SkinButton* playPause;
    SkinButton* stop;
    SkinButton* next;
    SkinButton* open;
    SkinButton* pin;
    SkinButton* restore;
    TrayVolumeSlider* volume;
    QLabel* time;

    // Where a window dragged to wanted would land: within kSnap of an edge of area it
    // touches that edge.
    static QPoint snapped(QPoint wanted, QSize size, const QRect& area);

    // Where the panel goes until the user places it: the bottom-right corner of the work area
    // (available), kept clear of the notification area. A notification area that reserves no
    // room is not left out of the work area, so it is taken from the tray icon's place (icon;
    // empty when the platform does not tell): the strip along the screen's edge nearest to the
    // icon, as deep as the icon reaches plus the room between the icon and that edge.
    static QPoint defaultPosition(const QRect& screen, const QRect& available, const QRect& icon,
                                  QSize size);

    // The main volume, mirrored: the slider moves and takes the hint without reporting a
    // change. Only the user's own changes are reported, through volumeChosen.
    void showVolume(int volume);
    void setVolumeHint(const QString& hint);

    // While something plays and the panel shows, it asks for its time to be brought up to date
    // every kRefreshMs; otherwise nothing on it moves and it asks nothing.
    static constexpr int kRefreshMs = 250;
    void setPlaying(bool playing);
    bool isRefreshing() const { return m_refreshTimer.isActive(); }

Q_SIGNALS:
    void refreshDue();
    // The user moved the volume slider.
    void volumeChosen(int volume);
    // The mouse came over the background, or left the panel.
    void hovered();
    void left();
    // The user dragged the panel.
    void dragged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applySkin();
    void updateRefresh();

    const skin::SkinManager& m_skins;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_playing = false;
    QTimer m_refreshTimer;
};

} // namespace qor
