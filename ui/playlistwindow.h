#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTabBar;

namespace qor {

namespace skin {
class SkinManager;
}
class PlaybackEngine;
class PlayerActions;
class PlaylistTabs;
class QueueManager;
class StreamInfoWindow;
class TForm8;
class TrackInfoWindow;
class TrackItemDelegate;
class TrackList;
struct PlayerState;

// The playlist window: the tabs, the current list drawn two lines an entry, the channel
// levels, the menus of the list commands, quick search and the total time. It is hidden, not
// closed, and snaps to the main window. One view shows whichever list is active; each list
// keeps its own selection and first visible line.
class PlaylistWindow : public QWidget {
    Q_OBJECT
public:
    PlaylistWindow(PlaybackEngine& engine, PlayerState& state, PlaylistTabs& tabs,
                   PlayerActions& actions, const skin::SkinManager& skins,
                   QWidget* parent = nullptr);
    ~PlaylistWindow() override;

    // The main window it docks to.
    void setMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }
    QListView* view() const { return m_view; }
    TrackItemDelegate* delegate() const { return m_delegate; }
    // The search box's menu of the fields it searches.
    QMenu* searchMenu() const { return m_searchMenu; }
    QueueManager* queueManager() const { return m_queueManager; }
    // The tag editor, once the track-information command has opened it.
    TForm8* tagEditor() const;
    bool isSearching() const { return m_searchSlices.isActive(); }
    // The search box, which keeps the keys typed into it.
    QLineEdit* searchBox() const { return m_search; }
    // The list commands the keyboard reaches (move, remove, select, queue), by name; null for
    // a name the window has no command for.
    QAction* command(const char* name) const;

    void setLevels(int left, int right);
    // Two lines an entry (30 pixels) or the first line only (20), in every list.
    void setShowTrackInfo(bool show);
    // The two channel level bars beside the list.
    void setLevelsShown(bool shown);
    bool levelsShown() const;
    // Redraws the lists: the playing entry may have changed.
    void redraw();
    void selectEntry(TrackList* list, qsizetype row);
    // The restored bounds and options of the last run.
    void restoreFromSettings(const QRect& mainWindow);
    // The bounds QOR.ini keeps: where the window is, and the size of its part below the title
    // bar (the size a window manager's frame used to leave inside).
    QRect storedBounds() const;

public Q_SLOTS:
    void findNext();
    // The information window of the selected entry's file, or of the playing track; the tag
    // editor for an MP3 file.
    void showTrackInformation();

Q_SIGNALS:
    void visibilityChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void retranslate();
    void layOut();
    void showList(int index);
    void updatePlayingRow();
    void updateTotalTime();
    void updateEnabling();
    void searchTyped(const QString& text);
    void startSearch(const QString& text, qsizetype from, bool next);
    void searchSlice();
    void setSearchField(int field);
    void askNewPlaylist();
    void askRename();
    void confirmDelete();
    // Closes (or deletes) the active tab and follows the playing tab to where it is now.
    void closeActiveTab(bool deleteFile);
    void saveAs();
    void clearList();
    void deleteFiles();
    void exportHtml();
    // A warning that does not wait for its answer.
    QMessageBox* tell(const QString& text);
    void tellRefused(const QStringList& paths);
    void applySkin();
    TrackList* list() const;

    PlaybackEngine& m_engine;
    PlayerState& m_state;
    PlaylistTabs& m_tabs;
    PlayerActions& m_actions;
    const skin::SkinManager& m_skins;
    QPointer<QWidget> m_mainWindow;
    // Since the window was last shown: the window manager's own moves while it maps the window
    // are no drag of the user's, and take no docking.
    QElapsedTimer m_sinceShown;
    QPointer<TrackList> m_shown;
    QPointer<TrackInfoWindow> m_infoWindow;
    QueueManager* m_queueManager;
    QPointer<StreamInfoWindow> m_streamWindow;
    QPointer<TForm8> m_tagEditor;
    // The message about files not added, while it shows, and the files it names.
    QPointer<QMessageBox> m_refusedBox;
    QStringList m_refusedPaths;
    qsizetype m_playingRow = -1;
    // The search in progress: its text, the next entry to test (-1 when none runs), and whether
    // it is a find-next (which also makes the match current).
    struct Search {
        QString text;
        qsizetype from = -1;
        bool next = false;
    };
    static constexpr qsizetype kSearchSlice = 4000;
    Search m_searching;
    QTimer m_searchSlices;
    int m_searchField = 0;

    QTabBar* m_tabBar;
    QListView* m_view;
    TrackItemDelegate* m_delegate;
    QProgressBar* m_leftLevel;
    QProgressBar* m_rightLevel;
    QPushButton* m_add;
    QPushButton* m_del;
    QPushButton* m_sort;
    QPushButton* m_misc;
    QLineEdit* m_search;
    QPushButton* m_next;
    QLabel* m_total;

    QMenu* m_listMenu;
    QMenu* m_addMenu;
    QMenu* m_delMenu;
    QMenu* m_removeMenu;
    QMenu* m_miscMenu;
    QMenu* m_tabMenu;
    QMenu* m_searchMenu;
    QMenu* m_queueMenu;
    struct Items;
    std::unique_ptr<Items> m_items;
};

} // namespace qor
