#pragma once

#include "playlist/tracklist.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>

namespace qor {

// Adds dropped or chosen files and folders to a track list without holding up the window: a
// worker thread lists the folders while a few more build the entries, several files at once (a
// disk serves reads in flight together), and they are appended on the list's thread in order, a
// batch at a time. The list ends up as if each file had been added one by
// one. Requests run one after another, in the order they were made, playlist files included,
// so everything dropped at once lands in the order given.
class TrackAdder : public QObject {
    Q_OBJECT
public:
    explicit TrackAdder(QObject* parent = nullptr);
    // Stops the work in hand; what was not appended yet is dropped.
    ~TrackAdder() override;

    // Folders add the audio files directly in them: MP3 first, then WAV, WMA, OGG and MIDI,
    // each by name. Audio files add themselves; anything else is skipped (playlist files are
    // the caller's). A file the list already holds is not added again, nor one whose path an
    // entry cannot hold (pathsRefused).
    void add(TrackList* list, const QStringList& paths);

    // One line of a playlist being loaded: a ready entry (a station), or an audio file whose
    // entry is to be built. Other files are skipped.
    struct Line {
        QString entry;
        QString file;
    };
    // Appends the lines in order, whether or not the list holds them already. With replace,
    // the list is emptied first, when the request's turn comes.
    void addLines(TrackList* list, const QList<Line>& lines, bool replace = false);
    // Entries read from a playlist file, empty ones included, appended as they are in their
    // turn (at once when nothing is under way); with replace, the list is emptied first.
    void addEntries(TrackList* list, const QList<QString>& entries, bool replace = false);
    bool isBusy() const { return m_worker != nullptr; }

    static bool isAudioFile(const QString& path);
    // The audio files of a folder in the order add() takes them.
    static QStringList audioFilesIn(const QString& folder);

Q_SIGNALS:
    // A folder held no audio file at all.
    void nothingFound(const QString& folder);
    // Files (or folders) not added because an entry cannot hold their paths: a "|" or a line
    // break in them. Once a request, in the order met.
    void pathsRefused(const QStringList& paths);
    // The request is done: every entry it built is in the list.
    void finished(TrackList* list);

private:
    struct Request {
        QPointer<TrackList> list;
        QStringList paths;
        QList<Line> lines;
        QList<QString> entries;
        bool replace = false;
    };
    void startNext();
    void startWorker();
    void appendBatch(const QStringList& entries);
    void workerDone();

    QList<Request> m_pending;
    Request m_current;
    QThread* m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace qor
