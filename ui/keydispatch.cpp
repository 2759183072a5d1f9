/*
 * Turns key presses in the player's windows into player commands. An application-wide event filter
 * picks each press once and acts only for registered windows or the tray panel and run-string
 * window. keyPressed then maps media keys directly and other keys through the hotkey bindings,
 * loaded anew for each press. run performs the action on the engine, the main window, the playlist
 * window or the menu actions. The filter's return value decides whether the focused control still
 * receives the key.
 */
#include "ui/keydispatch.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "options/hotkeys.h"
#include "playback/playbackengine.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"
#include "ui/mainwindow.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"
#include "ui/traymode.h"
#include "widgets/traypanel.h"
#include "widgets/trayrunstringwindow.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <optional>

namespace qor {

namespace {

using hotkeys::Action;

// Keys no control of the player's windows gets to act on.
bool isNavigationKey(int code) {
    return code == 8 || code == 9 || code == 13 || (code >= 32 && code <= 37) || code == 39 ||
           code == 46;
}

// The keyboard's media keys, by the action they stand for; desktops that take these keys
// themselves hand them to the player over MPRIS instead.
std::optional<Action> mediaKeyAction(int qtKey) {
    switch (qtKey) {
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
        return Action::PlayPause;
    case Qt::Key_MediaStop:
        return Action::Stop;
    case Qt::Key_MediaNext:
        return Action::NextTrack;
    case Qt::Key_MediaPrevious:
        return Action::PrevTrack;
    case Qt::Key_VolumeUp:
        return Action::VolUp;
    case Qt::Key_VolumeDown:
        return Action::VolDown;
    default:
        return std::nullopt;
    }
}

// The action's handler, whatever state its menu item was left in.
void runAction(QAction* action) {
    // Emitting triggered directly, instead of calling trigger(), neither flips a checkable action
    // nor is stopped by a disabled one. Slots get the current checked state, and a null action
    // does nothing.
    if (action)
        Q_EMIT action->triggered(action->isChecked());
}

} // namespace

KeyDispatch::KeyDispatch(MainWindow& main, PlaylistWindow& playlist, PlaybackEngine& engine,
                         PlaylistTabs& tabs, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_playlist(playlist)
    , m_engine(engine)
    , m_tabs(tabs) {
    addWindow(&main);
    addWindow(&playlist);
    // Installed on qApp, the filter sees key presses for every widget, which is why eventFilter
    // must choose the one press it acts on.
    qApp->installEventFilter(this);
}

void KeyDispatch::addWindow(QWidget* window) {
    m_windows.append(window);
}

bool KeyDispatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Every widget on the way up sees the press; the window's own receiver decides once.
    auto* widget = static_cast<QWidget*>(watched);
    // Only the focus widget passes, or the window itself when no widget inside it has focus. A
    // press in an edit reaches the filter for the edit and for each parent up to the window, and
    // only the edit's pass continues.
    if (widget != QApplication::focusWidget() && widget != widget->window())
        return false;
    if (widget == widget->window() && QApplication::focusWidget() &&
        QApplication::focusWidget()->window() == widget)
        return false;
    QWidget* window = widget->window();
    const TrayMode& tray = m_main.trayMode();
    bool ours = window == tray.panel() || window == tray.runStringWindow();
    // A QPointer to a destroyed window is null and matches no window.
    for (const QPointer<QWidget>& registered : m_windows)
        ours = ours || registered == window;
    if (!ours)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning true consumes the press, so the widget never receives it.
    return keyPressed(key->key(), key->modifiers());
}

bool KeyDispatch::keyPressed(int qtKey, Qt::KeyboardModifiers modifiers) {
    // While the quick-search box has focus, every key goes to the box, media keys included.
    if (QApplication::focusWidget() == m_playlist.searchBox())
        return false;
    // Media keys are the player's whatever the table says, as system-wide keys would be.
    if (const auto media = mediaKeyAction(qtKey);
        media && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
        run(*media);
        return true;
    }
    const int shortcut = hotkeys::shortcutOf(qtKey, modifiers);
    // Swallowing depends only on the low byte of the shortcut code, and a navigation key is
    // swallowed even when no action fires. A shortcut of 0 has low byte 0, so that press passes
    // on.
    const bool swallow = isNavigationKey(shortcut & 0xFF);
    if (shortcut == 0)
        return swallow;
    // The bindings as they are now, read once for the whole press.
    const IniDocument settings = config().load();
    // A key bound to both a dispatched action and a time shift does both.
    if (const auto action = hotkeys::dispatchedAction(shortcut, settings))
        run(*action);
    // The step comes from the TimeShift setting, 5000 when absent; minus uses the same step
    // negated.
    const int step = settings.integer(setting::TimeShift::Value, 5000);
    if (shortcut == hotkeys::binding(Action::TimeShiftPlus, settings))
        m_engine.shiftTime(step);
    else if (shortcut == hotkeys::binding(Action::TimeShiftMinus, settings))
        m_engine.shiftTime(-step);
    return swallow;
}

void KeyDispatch::run(Action action) {
    PlayerActions& actions = m_main.actions();
    switch (action) {
    case Action::Play:
        // Play starts the current row only when exactly one row is selected; otherwise nothing
        // happens.
        if (TrackList* list = m_tabs.currentList(); list && list->selectedRows().size() == 1)
            m_engine.playEntry(m_tabs.activeIndex(), list->currentRow());
        break;
    case Action::NextTrack:
        m_engine.PlayNextTrack();
        break;
    case Action::PrevTrack:
        m_engine.PlayPrevious();
        break;
    case Action::VolUp:
        m_main.volumeUp();
        break;
    case Action::VolDown:
        m_main.volumeDown();
        break;
    case Action::PlayPause:
        m_engine.playPause();
        break;
    case Action::Stop:
        m_engine.stop();
        break;
    case Action::Mute:
        m_main.toggleMute();
        break;
    case Action::StayOnTop:
        actions.stayOnTop->toggle();
        break;
    case Action::HideInTray:
        m_main.trayMode().enter();
        break;
    case Action::ChangeVis:
        m_main.cycleVisualisation();
        break;
    case Action::OneTrack:
    case Action::RepeatTrack:
    case Action::RepeatPls:
    case Action::Random:
        // This requires OneTrack through Random to be consecutive in Action and in the same order
        // as actions.modes: OneTrack maps to 0, RepeatTrack to 1, and so on.
        runAction(actions.modes[std::size_t(int(action) - int(Action::OneTrack))]);
        break;
    case Action::OpenFile:
        runAction(actions.openFiles);
        break;
    case Action::OpenFolder:
        runAction(actions.openFolder);
        break;
    case Action::OpenURL:
        runAction(actions.openUrl);
        break;
    case Action::OpenPls:
        runAction(actions.openPlaylist);
        break;
    case Action::TrackInfo:
        m_playlist.showTrackInformation();
        break;
    case Action::SortArtist:
        // sorts holds title at 0 and artist at 1; the remaining sorts follow from index 2.
        runAction(actions.sorts[1]);
        break;
    case Action::SortTitle:
        runAction(actions.sorts[0]);
        break;
    case Action::SortTime:
    case Action::SortFileName:
    case Action::SortFormat:
    case Action::SortBitrate:
    case Action::SortSamplerate:
    case Action::SortMonoStereo:
        // This requires SortTime through SortMonoStereo to be consecutive in Action: SortTime maps
        // to 2, SortFileName to 3, and so on up to SortMonoStereo at 7.
        runAction(actions.sorts[std::size_t(int(action) - int(Action::SortTime) + 2)]);
        break;
    case Action::InvertPls:
        runAction(actions.invert);
        break;
    case Action::ShufflePls:
        runAction(actions.shuffle);
        break;
    case Action::ShowHidePls:
        m_main.togglePlaylist();
        break;
    case Action::Options:
        runAction(actions.options);
        break;
    case Action::TimeShiftPlus:
    // Time shifts are handled in keyPressed, where the step setting is at hand, so run has nothing
    // to do for them.
    case Action::TimeShiftMinus:
        break;
    default:
        // Any other action is looked up as a playlist-window command by its settings key; an
        // unknown key gives null and runs nothing.
        runAction(m_playlist.command(hotkeys::row(action).settingsKey));
        break;
    }
}

} // namespace qor
