#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qor {

class PlaybackEngine;
class PlaylistTabs;

// The open commands of the main window and the tray panel: files and folders go into the
// current list (the folder scan and the entries are built off the UI thread), playlist files
// are applied with the playlist options, a dropped audio file plays.
class OpenCommands : public QObject {
    Q_OBJECT
public:
    OpenCommands(PlaybackEngine& engine, PlaylistTabs& tabs, QWidget* window);

    // The dialog's filter: every type the player plays first, then one per type.
    static QString audioFilter();

public Q_SLOTS:
    void openFiles();
    // The tray panel's open button: the chosen files are added and the first one plays.
    void openAndPlay();
    void openFolder();
    void openPlaylist();
    // A stream address, appended to the current list.
    void openUrl();
    // The first item dropped on the main window: a folder, an audio file or a playlist file.
    void openDropped(const QString& path);

private:
    void tellNothingFound();

    PlaybackEngine& m_engine;
    PlaylistTabs& m_tabs;
    QWidget* m_window;
};

} // namespace qor
