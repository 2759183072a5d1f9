/*
 * Runs the player from the system tray. Entering hides the main window, shows the icon and, per
 * the Tray settings, a skinned panel with a running-string window above it. Both windows are made
 * on the first entry, have no parent and are deleted by TrayMode. Panel buttons forward to the
 * player's actions and engine. Leaving saves the panel's place and visibility and brings the
 * window back. refresh, run on each playbackChanged, keeps the play/pause section and time in
 * step.
 */
#include "app/traymode.h"

#include "app/config.h"
#include "app/mainwindow.h"
#include "app/opencommands.h"
#include "app/playbackengine.h"
#include "app/playeractions.h"
#include "app/version.h"
#include "options/language.h"
#include "platform/skin/skinmanager.h"
#include "widgets/runstring.h"
#include "widgets/skinbutton.h"
#include "widgets/traypanel.h"
#include "widgets/trayrunstringwindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

namespace qor {

namespace {

constexpr int kGap = 2; // between the panel and the running string above it

} // namespace

// Parented to the window, so it is destroyed with it.
TrayMode::TrayMode(MainWindow& window, PlayerActions& actions, const skin::SkinManager& skins,
                   PlaybackEngine& engine)
    : QObject(&window)
    , m_window(window)
    , m_actions(actions)
    , m_skins(skins)
    , m_engine(engine) {
    m_icon.setIcon(window.windowIcon());
    m_icon.setToolTip(QLatin1StringView(kAppTitle));
    // Right-clicking the icon shows the player's main menu.
    m_icon.setContextMenu(actions.mainMenu());
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayMode::iconActivated);
    connect(actions.restore, &QAction::triggered, this, &TrayMode::leave);
    connect(&engine, &PlaybackEngine::playbackChanged, this, &TrayMode::refresh);
}

TrayMode::~TrayMode() {
    // Both are null until the first entry, and deleting null does nothing.
    delete m_panel;
    delete m_runString;
}

TrayPanel* TrayMode::panel() const {
    return m_panel;
}

TrayRunStringWindow* TrayMode::runStringWindow() const {
    return m_runString;
}

void TrayMode::ensureWindows() {
    // m_panel marks both windows as made, since they are always created together.
    if (m_panel)
        return;
    m_panel = new TrayPanel(m_skins);
    m_runString = new TrayRunStringWindow(m_skins);
    // A line set before the windows existed shows at once.
    m_runString->runString()->setText(m_line);
    TrayPanel& p = *m_panel;
    connect(p.back, &QAbstractButton::clicked, m_actions.previous, &QAction::trigger);
    // Refreshing right after the toggle swaps the button's section without waiting for
    // playbackChanged.
    connect(p.playPause, &QAbstractButton::clicked, this, [this] {
        m_engine.playPause();
        refresh();
    });
    connect(p.stop, &QAbstractButton::clicked, m_actions.stop, &QAction::trigger);
    connect(p.next, &QAbstractButton::clicked, m_actions.next, &QAction::trigger);
    connect(p.open, &QAbstractButton::clicked, &m_window.openCommands(),
            &OpenCommands::openAndPlay);
    connect(p.restore, &QAbstractButton::clicked, this, &TrayMode::leave);
    connect(p.pin, &QAbstractButton::toggled, this,
            [](bool down) { config().writeBool(u"Tray", u"FixedPanel", down); });
    connect(p.volume, &QAbstractSlider::valueChanged, this, [this](int volume) {
        // Only user moves reach the player: the setValue in enter also emits valueChanged, but
        // then the slider isn't down and the mouse isn't over the panel.
        if (m_panel->volume->isSliderDown() || m_panel->underMouse())
            m_window.setVolume(volume);
    });
    // Hovering makes both windows opaque and shows the string right above the panel.
    connect(&p, &TrayPanel::hovered, this, [this] {
        placeRunString();
        setOpacity(1.0, 1.0);
        m_runString->show();
    });
    // Pinned, both fade to the set transparency; unpinned, the panel fades and the string is
    // hidden at its current opacity.
    connect(&p, &TrayPanel::left, this, [this] {
        const qreal alpha = transparency();
        if (m_panel->pin->isChecked()) {
            setOpacity(alpha, alpha);
        } else {
            setOpacity(alpha, m_runString->windowOpacity());
            m_runString->hide();
        }
    });
    // A dragged panel drops its string, which is placed again on the next hover.
    connect(&p, &TrayPanel::dragged, m_runString, &QWidget::hide);
    connect(&p, &TrayPanel::refreshDue, this, &TrayMode::refresh);
    connect(m_runString, &TrayRunStringWindow::entered, this, [this] { setOpacity(1.0, 1.0); });
    connect(m_runString, &TrayRunStringWindow::left, this, [this] {
        const qreal alpha = transparency();
        setOpacity(alpha, alpha);
    });
    // retranslate does nothing until the panel exists, so the tooltips are filled here at
    // creation.
    retranslate(LanguageFile());
}

void TrayMode::retranslate(const LanguageFile& language) {
    if (!m_panel)
        return;
    using namespace texts;
    m_panel->back->setToolTip(language.text(Main::PreviousTrack));
    m_panel->playPause->setToolTip(language.text(Main::PausePlay));
    m_panel->stop->setToolTip(language.text(Main::Stop));
    m_panel->next->setToolTip(language.text(Main::NextTrack));
    m_panel->open->setToolTip(language.text(Main::OpenFiles));
    m_panel->pin->setToolTip(language.text(Tray::FixInfoPanel));
    m_panel->restore->setToolTip(language.text(Main::Restore));
}

qreal TrayMode::transparency() const {
    // Tray/Transparent is clamped to 0..255 and scaled: the default 150 gives about 0.59, and 300
    // gives 1.0.
    return std::clamp(config().readInteger(u"Tray", u"Transparent", 150), 0, 255) / 255.0;
}

void TrayMode::setOpacity(qreal panel, qreal runString) {
    m_panel->setWindowOpacity(panel);
    m_runString->setWindowOpacity(runString);
}

void TrayMode::placeRunString() {
    // Left edges aligned, kGap pixels above: a panel at y 700 and a 20-pixel string put the string
    // at y 678.
    m_runString->move(m_panel->x(), m_panel->y() - m_runString->height() - kGap);
}

void TrayMode::enter() {
    // Without a tray the window is only minimized, and the notice comes once per TrayMode.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        m_window.showMinimized();
        if (!m_toldNoTray) {
            m_toldNoTray = true;
            QMessageBox::information(&m_window, QLatin1StringView(kAppTitle),
                                     uiText(texts::Main::NoTray));
        }
        return;
    }
    ensureWindows();
    m_active = true;
    Q_EMIT entered();
    m_window.hide();
    m_icon.show();
    m_actions.restore->setVisible(true);

    const IniFile settings = config();
    const QScreen* screen =
        m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // bottomRight() is inclusive, hence the +1: an area of 1920×1040 at the origin and a 200×50
    // panel give (1720, 990), flush with the corner.
    const QPoint corner = area.bottomRight() -
                          QPoint(TrayPanel::kSize.width(), TrayPanel::kSize.height()) +
                          QPoint(1, 1);
    // Saved Left and Top replace the corner when present.
    m_panel->move(settings.readInteger(u"Tray", u"Left", corner.x()),
                  settings.readInteger(u"Tray", u"Top", corner.y()));
    // From here panelState reports the panel.
    m_placed = true;
    const qreal alpha = transparency();
    m_panel->pin->setChecked(settings.readBool(u"Tray", u"FixedPanel", false));
    m_panel->volume->setValue(m_window.volume());
    // Animation is clamped to 0..3 before it becomes a style.
    m_runString->runString()->setStyle(
        TQORRunStringStyle(std::clamp(settings.readInteger(u"Tray", u"Animation", 3), 0, 3)));
    m_runString->runString()->setSpeed(settings.readInteger(u"Tray", u"AnimSpeed", 70));
    const bool onTop = settings.readBool(u"Tray", u"StayOnTop", true);
    // Flags change only while both windows are hidden (never shown yet, or hidden by leave),
    // because changing them on a shown window hides it.
    m_panel->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    m_runString->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    setOpacity(alpha, alpha);
    m_panelVisible = settings.readBool(u"Tray", u"Visible", true);
    if (m_panelVisible) {
        m_panel->show();
        refresh();
        if (settings.readBool(u"Tray", u"FixedPanel", true)) {
            placeRunString();
            m_runString->show();
        }
    }
}

void TrayMode::storePanel() {
    // Writes the panel's place and current visibility to the Tray section.
    IniFile settings = config();
    settings.writeInteger(u"Tray", u"Top", m_panel->y());
    settings.writeInteger(u"Tray", u"Left", m_panel->x());
    settings.writeBool(u"Tray", u"Visible", m_panel->isVisible());
}

void TrayMode::leave() {
    // The restore action, the panel button and a double click can all call this; only the first
    // call while active acts.
    if (!m_active)
        return;
    m_active = false;
    m_icon.hide();
    m_actions.restore->setVisible(false);
    // Visibility is read before hiding, so panelState still reports it after leaving.
    m_panelVisible = m_panel->isVisible();
    storePanel();
    m_panel->hide();
    m_runString->hide();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
    Q_EMIT left();
    // A paused player gets its paused taskbar state back once the window is shown again.
    if (m_engine.isPaused())
        m_window.setTaskbarState(PlaybackView::Taskbar::Paused);
}

void TrayMode::togglePanel() {
    if (!m_active)
        return;
    const bool show = !m_panel->isVisible();
    m_panel->setVisible(show);
    if (show)
        refresh();
    m_panelVisible = show;
    storePanel();
    // A pinned panel's string follows the panel in and out.
    if (m_panel->pin->isChecked()) {
        placeRunString();
        m_runString->setVisible(show);
    }
}

void TrayMode::iconActivated(QSystemTrayIcon::ActivationReason reason) {
    // A single click toggles the panel; a double click leaves the tray.
    if (reason == QSystemTrayIcon::Trigger)
        togglePanel();
    else if (reason == QSystemTrayIcon::DoubleClick)
        leave();
}

void TrayMode::refresh() {
    if (!m_panel)
        return;
    const bool playing = m_engine.isPlaying();
    // The panel refreshes itself only while the time moves.
    m_panel->setPlaying(playing && !m_engine.isPaused());
    m_panel->playPause->setSection(playing && !m_engine.isPaused() ? QStringLiteral("TRAY_PAUSE")
                                                                   : QStringLiteral("TRAY_PLAY"));
    m_panel->time->setText(playing && !m_window.trayTime().isEmpty()
                               ? m_window.trayTime()
                               : QStringLiteral("00:00/00:00"));
}

void TrayMode::setHint(const QString& text) {
    m_icon.setToolTip(text);
}

void TrayMode::setLine(const QString& text) {
    // Kept so windows made later start with it.
    m_line = text;
    if (m_runString)
        m_runString->runString()->setText(text);
}

void TrayMode::showBalloon(const QString& title, const QString& text) {
    // A balloon shows only when the icon is visible and the panel isn't, for 10000 ms.
    if (m_icon.isVisible() && !(m_panel && m_panel->isVisible()))
        m_icon.showMessage(title, text, m_icon.icon(), 10000);
}

void TrayMode::setVolumeHint(const QString& text) {
    if (m_panel)
        m_panel->volume->setToolTip(text);
}

void TrayMode::setRunStringPlain(bool plain) {
    if (!m_runString)
        return;
    TQORRunString* runString = m_runString->runString();
    // Plain saves the current style and switches to rsDefault; the other case puts back the saved
    // one.
    if (plain) {
        m_savedRunStringStyle = int(runString->Style());
        runString->setStyle(rsDefault);
    } else {
        runString->setStyle(TQORRunStringStyle(m_savedRunStringStyle));
    }
}

std::optional<ExitSettings::TrayPanel> TrayMode::panelState() const {
    // Nothing is reported before the first entry. After that the position comes with live
    // visibility while in the tray, or the visibility remembered when leaving.
    if (!m_placed)
        return std::nullopt;
    return ExitSettings::TrayPanel{m_panel->pos(),
                                   m_active ? m_panel->isVisible() : m_panelVisible};
}

} // namespace qor
