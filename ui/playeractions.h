#pragma once

#include "playback/playerstate.h"
#include "playlist/listsorter.h"
#include "ui/maindisplay.h"

#include <QObject>
#include <array>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace qor {

class LanguageFile;
class PlaybackEngine;
class PlaylistTabs;

// Every command of the player as one action: buttons, menus, the tray and keys trigger these.
// The playback and list commands are wired to the engine and the current list here; the window
// commands (open, tray, about, exit) are wired by the windows that carry them out.
class PlayerActions : public QObject {
    Q_OBJECT
public:
    PlayerActions(PlaybackEngine& engine, PlayerState& state, PlaylistTabs& tabs,
                  QObject* parent = nullptr);
    ~PlayerActions() override;

    QAction* playPause;
    QAction* stop;
    QAction* next;
    QAction* previous;
    QAction* openFiles;
    QAction* openFolder;
    QAction* openPlaylist;
    QAction* openUrl;
    QAction* queueManager;
    QAction* options;
    QAction* about;
    QAction* restore;
    QAction* exit;
    QAction* stayOnTop;
    // One track, repeat track, repeat playlist, random: each checked while its mode is on.
    std::array<QAction*, 4> modes;
    std::array<QAction*, 8> sorts;
    QAction* invert;
    QAction* shuffle;
    // Carried out by the playlist window.
    QAction* trackInformation;

    // The main menu of the icon panel and the tray icon; its items rest, as the situation asks,
    // only while it shows.
    QMenu* mainMenu() const { return m_mainMenu; }
    QMenu* sortMenu() const { return m_sortMenu; }
    QMenu* modeMenu() const { return m_modeMenu; }
    // Where the sort commands run, off this thread.
    ListSorter& sorter() { return m_sorter; }

    // Texts from the language file (its defaults where it is silent).
    void retranslate(const LanguageFile& language);
    // The play mode as the indicators and menus show it.
    void showPlayMode(PlayMode mode);
    static PlayMode modeOf(int index);

private:
    // What the menu offers in the present situation.
    display::MenuEnabling menuEnabling() const;
    void setEnabling(const display::MenuEnabling& enabling);
    void sortCurrent(int key);

    PlaybackEngine& m_engine;
    PlayerState& m_state;
    PlaylistTabs& m_tabs;
    QMenu* m_mainMenu;
    QMenu* m_openMenu;
    QMenu* m_modeMenu;
    QMenu* m_sortMenu;
    ListSorter m_sorter;
};

} // namespace qor
