#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <optional>

namespace qor {

class PlaylistTabs;
class TrackList;

// The tabs' lists are saved only when the player closes. So that a crash, a kill or a power cut
// loses no more than the last two seconds of editing, a copy of every changed list is also
// written to Pls/.recovery/ while the player runs, when the user keeps lists at all
// (Playlist/SavePlaylist):
//
//   Pls/.recovery/running    written at start, removed when the player closes cleanly
//   Pls/.recovery/tabs.ini   the tabs in order: caption, first visible entry and list file
//   Pls/.recovery/<n>.qorp   one list each, in the playlist format; a changed list gets a new
//                            file, and files tabs.ini no longer names are removed after it
//
// Every file is replaced atomically, tabs.ini last, so whatever instant the process dies at,
// tabs.ini names complete lists of one consistent moment.
class PlaylistRecovery : public QObject {
    Q_OBJECT
public:
    // The least time between two writes, and so the most a change waits for its copy.
    static constexpr int kIntervalMs = 2000;

    struct Tab {
        QString caption;
        int topIndex = 0;
        QString file; // a name in the recovery folder: digits and ".qorp"
    };
    struct Index {
        QList<Tab> tabs;
        int active = 0;
    };
    // tabs.ini as written by this class; nothing when it is not one (a name that is not a
    // list file of the folder, a caption that could not name a file in Pls/, no tab at all).
    // Pure: no file is read.
    static std::optional<Index> parseIndex(const QByteArray& bytes);
    static QByteArray encodeIndex(const Index& index);

    explicit PlaylistRecovery(PlaylistTabs& tabs, QObject* parent = nullptr);
    ~PlaylistRecovery() override;

    // At start, after the tabs were restored from the settings. When the last run did not
    // close cleanly and the user keeps lists, the recovered tabs replace the restored ones:
    // returns true then, for the player to say so. Marks this run as running and starts
    // keeping copies. Does nothing in a read-only program folder.
    bool begin();
    // When the player closes, before the lists are saved: the copy takes the last edits, so
    // that an end between the save and finish() finds the copy as new as the lists.
    void flush();
    // After the lists were saved. listsSaved false (a full disk) keeps the copy and the mark,
    // so the next start still recovers what could not be saved; a list that was saved is
    // newer than the copy, and the recovery takes it from its own file.
    void finish(bool listsSaved);

    static QString folder();

Q_SIGNALS:
    // A copy was written (true) or could not be (false); for tests and diagnostics.
    void written(bool ok);

private:
    bool recover();
    bool keepsLists() const;
    void watch(TrackList* list);
    void changed();
    void writeNow();
    void removeCopy();
    void jobDone(bool ok);

    PlaylistTabs& m_tabs;
    QTimer m_delay;
    QElapsedTimer m_sinceWrite;
    QThreadPool m_writer;
    QSet<const TrackList*> m_watched;
    // The file each list's last written copy is in; a list missing here is written anew.
    QHash<const TrackList*, QString> m_files;
    quint64 m_nextFile = 1;
    bool m_active = false;
    bool m_keeping = false;
};

} // namespace qor
