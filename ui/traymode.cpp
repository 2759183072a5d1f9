/*
 * Runs the player from the notification area. Enter hides the main window and shows the tray icon.
 * On first use it also makes a control panel and a scrolling line above it, then places and styles
 * them from the stored tray settings. Clicks on the icon show or hide the panel; a double click or
 * the restore action calls leave, which stores the panel's place and visibility and brings the
 * window back. Playback changes and the panel's own requests feed refresh, which sets the play
 * button and the time. Setters called before the windows exist only keep what later creation
 * needs, such as the line text.
 */
#include "ui/traymode.h"

#include "core/config.h"
#include "core/language.h"
#include "core/version.h"
#include "playback/playbackengine.h"
#include "skin/skinmanager.h"
#include "ui/mainwindow.h"
#include "ui/opencommands.h"
#include "ui/playeractions.h"
#include "widgets/runstring.h"
#include "widgets/skinbutton.h"
#include "widgets/staysontop.h"
#include "widgets/traypanel.h"
#include "widgets/trayrunstringwindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStyleHints>

namespace qor {

namespace {

constexpr int kGap = 2; // between the panel and the running string above it
// How often and how long the icon's place is looked for after it shows: five seconds at most
// (a busy desktop can take its time).
constexpr int kIconWatchMs = 50;
// 100 ticks of 50 ms make the five seconds.
constexpr int kIconWatchTicks = 5000 / kIconWatchMs;

} // namespace

// Parented to the main window, so it lives as long as that window does. The icon uses the main
// menu, and the restore action ends tray mode just as the panel's restore button does.
TrayMode::TrayMode(MainWindow& window, PlayerActions& actions, const skin::SkinManager& skins,
                   PlaybackEngine& engine)
    : QObject(&window)
    , m_window(window)
    , m_actions(actions)
    , m_skins(skins)
    , m_engine(engine) {
    m_icon.setIcon(window.windowIcon());
    m_icon.setToolTip(QLatin1StringView(kAppTitle));
    m_icon.setContextMenu(actions.mainMenu());
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayMode::iconActivated);
    connect(actions.restore, &QAction::triggered, this, &TrayMode::leave);
    connect(&engine, &PlaybackEngine::playbackChanged, this, &TrayMode::refresh);
    m_iconWatch.setInterval(kIconWatchMs);
    connect(&m_iconWatch, &QTimer::timeout, this, &TrayMode::watchIcon);
}

// Both windows are deleted here; as QPointers they read null if either was already destroyed, and
// deleting null does nothing.
TrayMode::~TrayMode() {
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
    // Both windows are made together, so an existing panel means the line window exists too; later
    // calls return at once.
    if (m_panel)
        return;
    m_panel = new TrayPanel(m_skins);
    m_runString = new TrayRunStringWindow(m_skins);
    // Named, since Qt names an untitled window after the program file.
    m_panel->setWindowTitle(QLatin1StringView(kAppTitle));
    m_runString->setWindowTitle(QLatin1StringView(kAppTitle));
    // A line set while no window existed was kept in m_line and is handed over now.
    m_runString->runString()->setText(m_line);
    TrayPanel& p = *m_panel;
    connect(p.back, &QAbstractButton::clicked, m_actions.previous, &QAction::trigger);
    // Refreshed right after the engine call, so the button's picture and the time follow the new
    // state at once.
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
            [](bool down) { config().writeBool(setting::Tray::FixedPanel, down); });
    connect(&p, &TrayPanel::volumeChosen, &m_window, &MainWindow::setVolume);
    connect(&p, &TrayPanel::hovered, this, [this] {
        placeRunString();
        setOpacity(1.0, 1.0);
        m_runString->show();
    });
    // A pinned panel keeps the line shown, and both go back to the set transparency. Otherwise
    // only the panel fades and the line hides, keeping the opacity it had.
    connect(&p, &TrayPanel::left, this, [this] {
        const qreal alpha = transparency();
        if (m_panel->pin->isChecked()) {
            setOpacity(alpha, alpha);
        } else {
            setOpacity(alpha, m_runString->windowOpacity());
            m_runString->hide();
        }
    });
    // The line hides while the panel moves and is placed above it again when it next shows.
    connect(&p, &TrayPanel::dragged, m_runString, &QWidget::hide);
    // The user has placed the panel: the icon's place no longer moves it.
    connect(&p, &TrayPanel::dragged, &m_iconWatch, &QTimer::stop);
    connect(&p, &TrayPanel::refreshDue, this, &TrayMode::refresh);
    connect(m_runString, &TrayRunStringWindow::entered, this, [this] { setOpacity(1.0, 1.0); });
    connect(m_runString, &TrayRunStringWindow::left, this, [this] {
        const qreal alpha = transparency();
        setOpacity(alpha, alpha);
    });
    retranslate(LanguageFile());
}

void TrayMode::retranslate(const LanguageFile& language) {
    // There is nothing to label before the windows exist; ensureWindows calls this once they are
    // made.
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
    // The stored 0..255 value, default 150, becomes an opacity: 150 gives about 0.59, and 300 is
    // clamped to 255, giving 1.0.
    return std::clamp(config().readInteger(setting::Tray::Transparent, 150), 0, 255) / 255.0;
}

void TrayMode::setOpacity(qreal panel, qreal runString) {
    m_panel->setWindowOpacity(panel);
    m_runString->setWindowOpacity(runString);
}

void TrayMode::placeRunString() {
    // The line's bottom edge sits kGap pixels above the panel's top, at the same x. A panel at y
    // 500 with a 20-pixel line puts the line at y 478.
    m_runString->move(m_panel->x(), m_panel->y() - m_runString->height() - kGap);
}

void TrayMode::enter() {
    // Without a notification area nothing of tray mode starts: the window only minimises, and the
    // notice shows once per TrayMode.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Said while the window still shows: a box over a minimised window can be hidden
        // with it.
        if (!m_toldNoTray) {
            m_toldNoTray = true;
            QMessageBox::information(&m_window, QLatin1StringView(kAppTitle),
                                     uiText(texts::Main::NoTray));
        }
        m_window.showMinimized();
        return;
    }
    ensureWindows();
    // Marked active first, because leave, togglePanel and watchIcon all check this flag.
    m_active = true;
    Q_EMIT entered();
    m_window.hide();
    m_icon.show();
    m_actions.restore->setVisible(true);

    const IniFile settings = config();
    // A stored place needs both Left and Top; with either missing, the panel goes to its default
    // place near the icon.
    if (settings.valueExists(setting::Tray::Left) && settings.valueExists(setting::Tray::Top)) {
        m_panel->move(settings.readInteger(setting::Tray::Left, 0),
                      settings.readInteger(setting::Tray::Top, 0));
    } else {
        placeByDefault();
        // The notification area takes the icon in a moment after it shows; until then its
        // place is not known. Once it is, a panel still in its first place moves clear of it.
        // On a busy desktop Qt may not even have made the icon's window yet: watched as well.
        if (!iconPlace().isValid()) {
            // The tick count restarts for each watch, so every visit gets the full five seconds.
            m_iconWatchTicks = 0;
            m_iconWatch.start();
        }
    }
    // From here on panelState reports the panel, even after leave.
    m_placed = true;
    const qreal alpha = transparency();
    m_panel->pin->setChecked(settings.readBool(setting::Tray::FixedPanel, false));
    m_panel->showVolume(m_window.volume());
    m_panel->setVolumeHint(m_window.volumeHint());
    m_runString->runString()->setStyle(
        TQORRunStringStyle(std::clamp(settings.readInteger(setting::Tray::Animation, 3), 0, 3)));
    m_runString->runString()->setSpeed(settings.readInteger(setting::Tray::AnimSpeed, 70));
    const bool onTop = settings.readBool(setting::Tray::StayOnTop, true);
    m_panel->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    m_runString->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    setOpacity(alpha, alpha);
    // Visible, default true, decides whether the panel shows at once; the line shows with it only
    // when FixedPanel is set.
    m_panelVisible = settings.readBool(setting::Tray::Visible, true);
    if (m_panelVisible) {
        m_panel->show();
        refresh();
        if (settings.readBool(setting::Tray::FixedPanel, true)) {
            placeRunString();
            m_runString->show();
        }
    }
}

QRect TrayMode::iconPlace() const {
    const QRect place = m_icon.geometry();
    // Before the notification area has embedded the icon, Qt reports its own unplaced window
    // at the screen's origin.
    return place.topLeft() == QPoint(0, 0) ? QRect() : place;
}

void TrayMode::placeByDefault() {
    // The screen is the one under the icon's centre, else the main window's, else the primary one.
    // With no screen at all, a 1024 x 768 area is used for both the whole and the available
    // geometry.
    const QRect icon = iconPlace();
    const QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen)
        screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    const QRect whole = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect available = screen ? screen->availableGeometry() : whole;
    m_panel->move(TrayPanel::defaultPosition(whole, available, icon, TrayPanel::kSize));
}

void TrayMode::watchIcon() {
    // Each tick checks the icon's place; while it stays unknown the watch goes on until 100 ticks
    // have passed. A drag on the panel stops this timer, so a panel the user placed is not moved
    // by it.
    const bool known = iconPlace().isValid();
    if (!known && ++m_iconWatchTicks < kIconWatchTicks)
        return;
    m_iconWatch.stop();
    // Not the panel's own position to tell whether the user moved it: a window manager may
    // report a passing one while it maps the panel.
    if (!known || !m_active)
        return;
    placeByDefault();
    // The line is moved only while it shows; a hidden one is placed when it next shows.
    if (m_runString->isVisible())
        placeRunString();
}

void TrayMode::storePanel() {
    // Enter reads these back as Left, Top and Visible.
    IniFile settings = config();
    settings.writeInteger(setting::Tray::Top, m_panel->y());
    settings.writeInteger(setting::Tray::Left, m_panel->x());
    settings.writeBool(setting::Tray::Visible, m_panel->isVisible());
}

void TrayMode::leave() {
    // A second leave, or one outside tray mode, does nothing.
    if (!m_active)
        return;
    m_active = false;
    m_iconWatch.stop();
    m_icon.hide();
    m_actions.restore->setVisible(false);
    // Taken before the panel hides, because panelState reports m_panelVisible once tray mode has
    // ended.
    m_panelVisible = m_panel->isVisible();
    storePanel();
    m_panel->hide();
    m_runString->hide();
    m_window.showRestored();
    Q_EMIT left();
    // Once the window shows again, a paused engine is marked as paused in the taskbar.
    if (m_engine.isPaused())
        m_window.setTaskbarState(TransportView::Taskbar::Paused);
}

void TrayMode::togglePanel() {
    // Works only in tray mode, where enter has already made the windows.
    if (!m_active)
        return;
    const bool show = !m_panel->isVisible();
    m_panel->setVisible(show);
    if (show)
        refresh();
    m_panelVisible = show;
    storePanel();
    // A pinned panel brings its line along, placed above it; an unpinned one leaves the line to
    // the hover handlers.
    if (m_panel->pin->isChecked()) {
        placeRunString();
        m_runString->setVisible(show);
    }
}

void TrayMode::iconActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        // Records the panel's visibility before this click toggles it, and the click's time, for a
        // double click that may follow.
        m_panelBeforeClick = m_panel && m_panel->isVisible();
        m_lastClick.start();
        togglePanel();
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        // The double click's first click has already toggled the panel: undone, so that the
        // panel shows again next time as it did before.
        if (m_active && m_lastClick.isValid() &&
            m_lastClick.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
            m_panel->isVisible() != m_panelBeforeClick)
            togglePanel();
        leave();
    }
}

void TrayMode::refresh() {
    if (!m_panel)
        return;
    const bool playing = m_engine.isPlaying();
    // The panel refreshes itself only while the time moves; the line over it scrolls only
    // then too.
    m_panel->setPlaying(playing && !m_engine.isPaused());
    m_runString->runString()->setScrollHeld(!playing || m_engine.isPaused());
    // The skin section names the button's picture: pause while sound plays, play otherwise.
    m_panel->playPause->setSection(playing && !m_engine.isPaused() ? QStringLiteral("TRAY_PAUSE")
                                                                   : QStringLiteral("TRAY_PLAY"));
    // The main window's time text shows only while playing and when it is not empty; otherwise a
    // zero time shows.
    m_panel->time->setText(playing && !m_window.trayTime().isEmpty()
                               ? m_window.trayTime()
                               : QStringLiteral("00:00/00:00"));
}

void TrayMode::setHint(const QString& text) {
    m_icon.setToolTip(text);
}

void TrayMode::setLine(const QString& text) {
    // Kept so that windows made later start with this line.
    m_line = text;
    if (m_runString)
        m_runString->runString()->setText(text);
}

void TrayMode::showBalloon(const QString& title, const QString& text) {
    // Balloons show only while the icon shows and the panel does not, each asking for 10000 ms.
    if (m_icon.isVisible() && !(m_panel && m_panel->isVisible()))
        m_icon.showMessage(title, text, m_icon.icon(), 10000);
}

void TrayMode::showVolume(int volume) {
    if (m_panel)
        m_panel->showVolume(volume);
}

void TrayMode::setVolumeHint(const QString& text) {
    if (m_panel)
        m_panel->setVolumeHint(text);
}

void TrayMode::setRunStringPlain(bool plain) {
    if (!m_runString)
        return;
    TQORRunString* runString = m_runString->runString();
    if (plain) {
        // Plain mode saves the current style and switches to rsDefault; leaving it restores the
        // saved style, which setRunStringStyle may have updated meanwhile.
        m_savedRunStringStyle = int(runString->Style());
        runString->setStyle(rsDefault);
    } else {
        runString->setStyle(TQORRunStringStyle(m_savedRunStringStyle));
    }
}

void TrayMode::setStayOnTop(bool on) {
    if (!m_panel)
        return;
    setStaysOnTop(*m_panel, on);
    setStaysOnTop(*m_runString, on);
}

void TrayMode::setRunStringStyle(TQORRunStringStyle style) {
    // A stream that connects shows its state plainly and then gets this style back.
    m_savedRunStringStyle = int(style);
    if (m_runString)
        m_runString->runString()->setStyle(style);
}

void TrayMode::setRunStringSpeed(int ms) {
    if (m_runString)
        m_runString->runString()->setSpeed(ms);
}

void TrayMode::showOpacity(int alpha) {
    // The value is clamped to 0..255, so 128 gives about 0.5 on both windows.
    if (!m_panel)
        return;
    const qreal opacity = std::clamp(alpha, 0, 255) / 255.0;
    setOpacity(opacity, opacity);
}

std::optional<ExitSettings::TrayPanel> TrayMode::panelState() const {
    // Empty until enter has placed the panel once. While in tray mode the panel's live visibility
    // counts; otherwise the value kept at leave does.
    if (!m_placed)
        return std::nullopt;
    return ExitSettings::TrayPanel{m_panel->pos(),
                                   m_active ? m_panel->isVisible() : m_panelVisible};
}

} // namespace qor
