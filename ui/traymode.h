#pragma once

#include "ui/exitsettings.h"
#include "widgets/runstringmotion.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <optional>

namespace qor {

namespace skin {
class SkinManager;
}
class LanguageFile;
class MainWindow;
class PlaybackEngine;
class PlayerActions;
class TrayPanel;
class TrayRunStringWindow;

// The player in the notification area: the tray icon with its menu, hint and balloons, and the
// two small windows left on the desktop (the panel and the running string above it). Where no
// notification area exists, going to the tray minimises instead and says so once, so the
// player is never hidden without a way back.
class TrayMode : public QObject {
    Q_OBJECT
public:
    TrayMode(MainWindow& window, PlayerActions& actions, const skin::SkinManager& skins,
             PlaybackEngine& engine);
    ~TrayMode() override;

    bool isActive() const { return m_active; }
    QSystemTrayIcon& icon() { return m_icon; }
    // Made when the player first goes to the tray.
    TrayPanel* panel() const;
    TrayRunStringWindow* runStringWindow() const;

    void retranslate(const LanguageFile& language);
    void setHint(const QString& text);
    void setLine(const QString& text);
    // A balloon at the icon while the panel is not showing.
    void showBalloon(const QString& title, const QString& text);
    // The panel's slider follows the main volume and its hint.
    void showVolume(int volume);
    void setVolumeHint(const QString& text);
    // While a stream connects the tray's running string scrolls plainly.
    void setRunStringPlain(bool plain);
    // The panel's place and whether it shows in tray mode, once it was ever placed.
    std::optional<ExitSettings::TrayPanel> panelState() const;
    // What the tray options change at once, on the two windows once they exist; the next
    // visit to the tray takes the stored settings again.
    void setStayOnTop(bool on);
    void setRunStringStyle(TQORRunStringStyle style);
    void setRunStringSpeed(int ms);
    // Both windows at an opacity of 0..255, while the user picks one.
    void showOpacity(int alpha);
    // The two windows, made without going to the tray (they otherwise come with its first use).
    void makeWindows() { ensureWindows(); }

public Q_SLOTS:
    void enter();
    void leave();
    // A click on the icon: the panel comes or goes.
    void togglePanel();

Q_SIGNALS:
    // The main window went to the tray, or came back.
    void entered();
    void left();

private:
    void ensureWindows();
    // The icon's place on the screen; empty while it is not known.
    QRect iconPlace() const;
    // The panel's first place (the user has never placed it).
    void placeByDefault();
    void watchIcon();
    void placeRunString();
    void setOpacity(qreal panel, qreal runString);
    qreal transparency() const;
    void refresh();
    void storePanel();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);

    MainWindow& m_window;
    PlayerActions& m_actions;
    const skin::SkinManager& m_skins;
    PlaybackEngine& m_engine;
    QSystemTrayIcon m_icon;
    QPointer<TrayPanel> m_panel;
    QPointer<TrayRunStringWindow> m_runString;
    QString m_line;
    QElapsedTimer m_lastClick; // on the icon
    bool m_panelBeforeClick = false;
    QTimer m_iconWatch;
    int m_iconWatchTicks = 0;
    bool m_active = false;
    bool m_panelVisible = true;
    bool m_placed = false;
    bool m_toldNoTray = false;
    int m_savedRunStringStyle = 0;
};

} // namespace qor
