#pragma once

#include "playlist/playlistmessages.h"
#include "playlist/trackadder.h"
#include "playlist/tracklist.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

// The named playlists of the playlist window, one per tab, each kept in Pls/<caption>.qorp.
// The first tab always exists. Tabs are addressed by position; a tab's list object is its
// identity for as long as it lives. The dialogs and messages are the window's: their answers
// come in as arguments and the outcome goes back as results.
class PlaylistTabs : public QObject {
    Q_OBJECT
public:
    explicit PlaylistTabs(QObject* parent = nullptr);

    int count() const { return int(m_tabs.size()); }
    QString caption(int index) const { return m_tabs.value(index).caption; }
    TrackList* list(int index) const { return m_tabs.value(index).list; }
    int indexOf(const TrackList* list) const;
    // The first visible entry, kept for the settings.
    int topIndex(int index) const { return m_tabs.value(index).topIndex; }
    void setTopIndex(int index, int row);

    int activeIndex() const { return m_active; }
    void setActiveIndex(int index);
    TrackList* currentList() const { return list(m_active); }

    // Builds entries for dropped and chosen files off the UI thread.
    TrackAdder& adder() { return m_adder; }

    // A caption names a file in Pls/ and is kept in the settings file, so it is trimmed and its
    // line breaks become blanks wherever one comes in. It is taken when another tab has it
    // (compared exactly) or when it could not be a file name there.
    bool isCaptionTaken(const QString& caption, int exceptIndex = -1) const;
    // "Playlist hhmmss", what the new-playlist box offers.
    static QString proposedName();

    // A new tab after the last one, active, saved at once. Without a caption it is named after
    // the time of day; a caption that is taken gets " (2)", " (3)" ... The file (a playlist
    // file of any kind Load takes) is its content. Returns the new tab's index.
    int createTab(const QString& caption = {}, const QString& file = {});
    // The new-playlist command with the name the user gave; false when the name is taken,
    // and the user is asked again.
    bool newPlaylist(const QString& name);

    enum class RenameResult { Renamed, NameTaken, FileNotMoved };
    // Renames the active tab and moves its file; when the file cannot be moved nothing changes.
    RenameResult rename(const QString& name);

    // Closes the active tab; its file stays as last saved. The first tab cannot go: it takes
    // the second tab's caption and entries instead, or is emptied when it is the only one.
    // Takes the tab playback was started from (-1 for none) and returns where that tab is
    // afterwards: -1 when it was the tab that went.
    [[nodiscard]] int closeActive(int playingTab);
    // Deletes the active tab's file, then closes it. The confirmation is the window's.
    [[nodiscard]] int deleteActive(int playingTab);

    // Writes the current list to path: M3U8 for ".m3u8", the playlist format otherwise.
    bool saveAs(const QString& path) const;

    // A playlist file the user loads or drops: .qorp, .m3u, .m3u8 or .pls. By the settings,
    // it replaces the current list (or target), is appended to it, and/or becomes a tab of its
    // own. Its entries land after the files the adder was given before. False, with
    // playlistRefused, when the file cannot be read or is not text.
    bool openPlaylistFile(const QString& path, TrackList* target = nullptr);

    // The tabs and the active tab as the settings left them; files that are gone make no tab.
    void restore();
    struct SavedTab {
        QString caption;
        QList<QString> entries;
        int topIndex = 0;
    };
    // In place of every tab, these in this order (a copy kept while the player ran, say), and
    // the settings' captions follow. Tabs whose caption could not be one are left out; false,
    // changing nothing, when none is left.
    bool replaceTabs(QList<SavedTab> tabs, int active);
    // The active and playing tab, and every list with its first visible entry when the user
    // keeps them. Returns the captions whose file could not be written, the others being
    // saved: unsavedPlaylistsMessage (playlistmessages.h) tells the user which.
    QStringList saveAtExit(int playingTab);

    static bool isPlaylistFile(const QString& path);

Q_SIGNALS:
    void tabInserted(int index);
    void tabRemoved(int index);
    void captionChanged(int index);
    void activeChanged(int index);
    // A new tab's file could not be written: the tab lives, but nothing keeps it yet.
    void playlistsNotSaved(const QStringList& captions);
    // A playlist file given to open was not taken: nothing was added from it.
    void playlistRefused(const QString& path, qor::PlaylistRefusal why);

private:
    struct Tab {
        QString caption;
        TrackList* list = nullptr;
        int topIndex = 0;
    };

    QString fileOf(const QString& caption) const;
    int appendTab(const QString& caption);
    void removeTab(int index);
    // The entries of the tab's file; a file whose name differs only by blanks at the caption's
    // ends is the tab's too.
    std::optional<QList<QString>> loadTabFile(const QString& caption) const;
    QString uniqueCaption(const QString& wanted) const;
    // A playlist file read once: a .qorp's entries, or another player's lines for the adder.
    struct PlaylistContent {
        QList<QString> entries;
        QList<TrackAdder::Line> lines;
        bool external = false;
    };
    // Nothing, with playlistRefused, when the file cannot be read or is not text.
    std::optional<PlaylistContent> readPlaylist(const QString& path);
    // Fills list with the content through the adder, in turn after the requests before.
    void fill(TrackList* list, const PlaylistContent& content, bool replace);
    int createTab(const QString& caption, const PlaylistContent* content);
    bool saveTab(int index) const;
    void writeCaptions() const;
    void rewriteSection(int playingTab) const;

    QList<Tab> m_tabs;
    int m_active = 0;
    TrackAdder m_adder;
};

} // namespace qor
