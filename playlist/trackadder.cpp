#include "playlist/trackadder.h"

#include "playlist/entry.h"
#include "playlist/filetags.h"
#include "playlist/tracklist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <array>

namespace qor {

namespace {

constexpr std::array<QStringView, 5> kAudioExtensions = {u".mp3", u".wav", u".wma", u".ogg",
                                                         u".mid"};

// A batch goes to the list after this long or this many entries, whichever comes first: the
// first entries show at once and the window never waits on a big append.
constexpr qint64 kBatchMs = 30;
constexpr qsizetype kBatchEntries = 2000;

int audioKind(const QString& path) {
    const QString extension = entry::extensionOf(path).toLower();
    for (std::size_t i = 0; i < kAudioExtensions.size(); ++i)
        if (extension == kAudioExtensions[i])
            return int(i);
    return -1;
}

} // namespace

TrackAdder::TrackAdder(QObject* parent)
    : QObject(parent) {}

TrackAdder::~TrackAdder() {
    m_pending.clear();
    if (m_worker) {
        *m_cancelled = true;
        m_worker->wait();
        delete m_worker;
    }
}

bool TrackAdder::isAudioFile(const QString& path) {
    return audioKind(path) >= 0;
}

QStringList TrackAdder::audioFilesIn(const QString& folder) {
    const QDir dir(folder);
    std::array<QStringList, kAudioExtensions.size()> byKind;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (const int kind = audioKind(name); kind >= 0)
            byKind[std::size_t(kind)].append(dir.filePath(name));
    QStringList ordered;
    for (const QStringList& kind : byKind)
        ordered += kind;
    return ordered;
}

void TrackAdder::add(TrackList* list, const QStringList& paths) {
    m_pending.append({list, paths, {}, {}, false});
    if (!m_worker)
        startNext();
}

void TrackAdder::addLines(TrackList* list, const QList<Line>& lines, bool replace) {
    m_pending.append({list, {}, lines, {}, replace});
    if (!m_worker)
        startNext();
}

void TrackAdder::addEntries(TrackList* list, const QList<QString>& entries, bool replace) {
    m_pending.append({list, {}, {}, entries, replace});
    if (!m_worker)
        startNext();
}

void TrackAdder::startNext() {
    // A slot of finished may make a request that starts the worker itself.
    while (!m_worker && !m_pending.isEmpty()) {
        const Request next = m_pending.takeFirst();
        if (!next.list)
            continue;
        if (next.replace)
            next.list->clear();
        if (next.paths.isEmpty() && next.lines.isEmpty()) {
            // Ready entries need no worker: everything requested before them is in by now.
            if (!next.entries.isEmpty())
                next.list->append(next.entries);
            Q_EMIT finished(next.list);
            continue;
        }
        m_current = next;
        startWorker();
    }
}

void TrackAdder::startWorker() {
    m_cancelled = std::make_shared<std::atomic<bool>>(false);

    // The worker reads a snapshot of the list (shared, not copied) to skip what it holds.
    const QList<QString> known = m_current.list->entries();
    m_worker = QThread::create([this, known, paths = m_current.paths, lines = m_current.lines,
                                cancelled = m_cancelled] {
        QSet<QString> listed;
        if (!paths.isEmpty()) {
            listed.reserve(known.size());
            for (const QString& line : known)
                listed.insert(line.section(entry::kSeparator, 0, 0));
        }

        QStringList batch;
        QElapsedTimer sinceFlush;
        sinceFlush.start();
        const auto flush = [&] {
            if (batch.isEmpty())
                return;
            QMetaObject::invokeMethod(
                this, [this, entries = std::move(batch)] { appendBatch(entries); },
                Qt::QueuedConnection);
            batch.clear();
            sinceFlush.restart();
        };
        const auto addEntry = [&](const QString& entry) {
            batch.append(entry);
            if (batch.size() >= kBatchEntries || sinceFlush.elapsed() >= kBatchMs)
                flush();
        };
        QStringList refused;
        const auto storable = [&](const QString& path) {
            if (entry::isStorablePath(path))
                return true;
            refused.append(path);
            return false;
        };
        const auto addFile = [&](const QString& file) {
            if (listed.contains(file) || !storable(file))
                return;
            listed.insert(file);
            addEntry(ReadTags_Open(file));
        };
        for (const Line& line : lines) {
            if (*cancelled)
                return;
            if (!line.entry.isEmpty())
                addEntry(line.entry);
            else if (isAudioFile(line.file) && !QFileInfo(line.file).isDir() && storable(line.file))
                addEntry(ReadTags_Open(line.file));
        }
        for (const QString& path : paths) {
            if (*cancelled)
                return;
            if (!QFileInfo(path).isDir()) {
                if (isAudioFile(path))
                    addFile(path);
                continue;
            }
            if (!storable(path))
                continue; // each of its files would carry the same fault
            const QStringList files = audioFilesIn(path);
            if (files.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this, path] { Q_EMIT nothingFound(path); }, Qt::QueuedConnection);
            for (const QString& file : files) {
                if (*cancelled)
                    return;
                addFile(file);
            }
        }
        flush();
        if (!refused.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, refused] { Q_EMIT pathsRefused(refused); }, Qt::QueuedConnection);
    });
    connect(m_worker, &QThread::finished, this, &TrackAdder::workerDone);
    m_worker->start(QThread::LowPriority);
}

void TrackAdder::appendBatch(const QStringList& entries) {
    if (m_current.list)
        m_current.list->append(entries);
}

void TrackAdder::workerDone() {
    // The thread's last queued batches were posted before this, so they are in the list.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    const QPointer<TrackList> list = m_current.list;
    m_current = {};
    if (list)
        Q_EMIT finished(list);
    startNext();
}

} // namespace qor
