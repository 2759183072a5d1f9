#pragma once

#include "options/hotkeys.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace qor {

class MainWindow;
class PlaybackEngine;
class PlaylistTabs;
class PlaylistWindow;

// The player's keyboard: a key pressed in the main window, the playlist window or the tray
// windows runs the first action bound to it (QOR.ini [HotKeys], read at every press), then the
// time-shift keys seek. Typing in the quick-search box is left alone; the navigation keys
// (Backspace, Tab, Enter, Space, PgUp, PgDn, End, Home, Left, Right, Del) never reach a control.
class KeyDispatch : public QObject {
    Q_OBJECT
public:
    KeyDispatch(MainWindow& main, PlaylistWindow& playlist, PlaybackEngine& engine,
                PlaylistTabs& tabs, QObject* parent = nullptr);

    // Windows whose keys are the player's.
    void addWindow(QWidget* window);
    // One key press; true when it was swallowed.
    bool keyPressed(int qtKey, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(hotkeys::Action action);

    MainWindow& m_main;
    PlaylistWindow& m_playlist;
    PlaybackEngine& m_engine;
    PlaylistTabs& m_tabs;
    QList<QPointer<QWidget>> m_windows;
};

} // namespace qor
