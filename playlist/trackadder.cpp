#include "playlist/trackadder.h"

#include "playlist/entry.h"
#include "playlist/filetags.h"
#include "playlist/tracklist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qor {

namespace {

constexpr std::array<QStringView, 5> kAudioExtensions = {u".mp3", u".wav", u".wma", u".ogg",
                                                         u".mid"};

// A batch goes to the list after this long or this many entries, whichever comes first: the
// first entries show at once and the window never waits on a big append.
constexpr qint64 kBatchMs = 30;
constexpr qsizetype kBatchEntries = 2000;

// Files read at once. Off the page cache an entry is mostly a wait for the disk, which serves
// several reads in flight together (on a solid-state disk or a virtual one, nearly as fast as
// one). From the cache there is nothing to wait for: one reader a core shares the parsing, and
// more would only take turns with the window's thread.
constexpr std::size_t kReaders = 8;

// Longer than an entry read from the page cache takes, even on a busy machine.
constexpr std::chrono::microseconds kQuickRead{100};

std::size_t cachedReaders() {
    return std::size_t(std::clamp(QThread::idealThreadCount(), 1, int(kReaders)));
}

// What this thread has had read from a disk so far, in blocks; -1 where that is not known (and
// every read is taken for one from the disk).
long blocksRead() {
#ifdef RUSAGE_THREAD
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) == 0)
        return usage.ru_inblock;
#endif
    return -1;
}

int audioKind(const QString& path) {
    const QString extension = entry::extensionOf(path).toLower();
    for (std::size_t i = 0; i < kAudioExtensions.size(); ++i)
        if (extension == kAudioExtensions[i])
            return int(i);
    return -1;
}

// Builds the entries of files on a few threads and gives them back in the order they were
// asked for, ready entries passed through in their places. Only the thread that made it calls
// it, and that thread reads files too while it waits; the readers start as files come, up to
// kReaders, and stop with it. A thread is woken only when it sleeps: from the page cache an
// entry takes a few microseconds, and a wake-up for each would cost as much again.
class OrderedReads {
public:
    explicit OrderedReads(const std::atomic<bool>& cancelled)
        : m_cancelled(cancelled) {}
    ~OrderedReads() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        for (std::thread& reader : m_readers)
            reader.join();
    }
    OrderedReads(const OrderedReads&) = delete;
    OrderedReads& operator=(const OrderedReads&) = delete;

    void pushEntry(const QString& entry) {
        const std::lock_guard lock(m_mutex);
        m_slots.push_back({{}, entry, true});
    }
    void pushFiles(const QStringList& files) {
        if (files.isEmpty())
            return;
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            for (const QString& file : files) {
                m_toRead.push_back(m_first + qsizetype(m_slots.size()));
                m_slots.push_back({file, {}, false});
            }
            wake = m_sleeping > 0;
        }
        if (wake)
            m_work.notify_all();
        const std::size_t readers = m_fromDisk ? kReaders : cachedReaders();
        for (std::size_t more = std::size_t(files.size()); more > 0 && m_readers.size() < readers;
             --more)
            m_readers.emplace_back([this] { readUntilStopped(); });
    }
    // The next entry in order: false when none is owed, when it is not built yet and wait is
    // false, or when the request was cancelled.
    bool next(QString& entry, bool wait) {
        std::unique_lock lock(m_mutex);
        while (!m_slots.empty() && !m_slots.front().done) {
            // The cancel flag is set without a word to us: look at it now and then.
            if (!wait || m_cancelled)
                return false;
            if (!m_toRead.empty()) {
                readOne(lock, m_ownerBlocksSeen);
                continue;
            }
            m_waiting = true;
            m_done.wait_for(lock, std::chrono::milliseconds(20));
            m_waiting = false;
        }
        if (m_slots.empty() || m_cancelled)
            return false;
        entry = std::move(m_slots.front().entry);
        m_slots.pop_front();
        ++m_first;
        return true;
    }

private:
    struct Slot {
        QString file;
        QString entry;
        bool done = false;
    };

    // Reads the first file nobody reads yet; the lock is held on entry and on return.
    // blocksSeen: what the calling thread had read from a disk when it last looked.
    void readOne(std::unique_lock<std::mutex>& lock, long& blocksSeen) {
        const qsizetype index = m_toRead.front();
        m_toRead.pop_front();
        const QString file = std::move(m_slots[std::size_t(index - m_first)].file);
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        QString entry = ReadTags_Open(file);
        // From the cache an entry takes some microseconds; only a slower one is worth the
        // question to the kernel (and the count covers what the quick ones read as well).
        if (!m_fromDisk && std::chrono::steady_clock::now() - start > kQuickRead) {
            const long blocks = blocksRead();
            if (blocks < 0 || blocks != blocksSeen)
                m_fromDisk = true; // the next files are read by all readers
            blocksSeen = blocks;
        }
        lock.lock();
        // The slot is still there: the front goes only once it is done.
        Slot& slot = m_slots[std::size_t(index - m_first)];
        slot.entry = std::move(entry);
        slot.done = true;
        if (m_waiting && index == m_first)
            m_done.notify_one();
    }

    void readUntilStopped() {
        long blocksSeen = blocksRead();
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_stopping || m_cancelled)
                return;
            if (m_toRead.empty()) {
                ++m_sleeping;
                m_work.wait(lock, [this] { return m_stopping || !m_toRead.empty(); });
                --m_sleeping;
                continue;
            }
            readOne(lock, blocksSeen);
        }
    }

    const std::atomic<bool>& m_cancelled;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Slot> m_slots;
    qsizetype m_first = 0; // the number of the entry at the front of m_slots
    std::deque<qsizetype> m_toRead;
    int m_sleeping = 0;     // readers waiting for files
    bool m_waiting = false; // the owner waits for the front entry
    bool m_stopping = false;
    std::atomic<bool> m_fromDisk = false; // a read had to wait for the disk
    long m_ownerBlocksSeen = blocksRead();
    std::vector<std::thread> m_readers;
};

struct ViewHash {
    std::size_t operator()(QStringView view) const noexcept { return qHash(view); }
};

// The files a list holds, as views into its own lines: a million entries of the same ten
// thousand files cost ten thousand keys and no copy of a line.
class ListedFiles {
public:
    void addLines(const QList<QString>& lines) {
        for (const QString& line : lines) {
            const qsizetype bar = line.indexOf(entry::kSeparator);
            insert(line, bar < 0 ? QStringView(line) : QStringView(line).left(bar));
        }
    }
    bool contains(const QString& file) const { return m_files.contains(QStringView(file)); }
    void add(const QString& file) { insert(file, file); }

private:
    void insert(const QString& owner, QStringView file) {
        if (m_files.insert(file).second)
            m_owners.append(owner); // keeps the text the view points into
    }

    std::unordered_set<QStringView, ViewHash> m_files;
    QList<QString> m_owners;
};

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

    // The worker reads a snapshot of the list (shared, not copied) to skip what it holds, and
    // lets it go before its first batch: a list still shared when a batch is appended would be
    // copied whole on the list's thread.
    QList<QString> known = m_current.list->entries();
    m_worker = QThread::create([this, known = std::move(known), paths = m_current.paths,
                                lines = m_current.lines, cancelled = m_cancelled]() mutable {
        ListedFiles listed;
        if (!paths.isEmpty())
            listed.addLines(known);

        // A list view lays out all of its rows again after each insertion: into a long list,
        // batches go less often.
        const qint64 batchMs = kBatchMs + known.size() / 5000;
        const qsizetype batchEntries = kBatchEntries + known.size() / 50;
        known = {};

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
        const auto addEntry = [&](QString&& entry) {
            batch.append(std::move(entry));
            if (batch.size() >= batchEntries || sinceFlush.elapsed() >= batchMs)
                flush();
        };
        // Entries are read a few files at once and come back in the order the files were met;
        // what is ready is taken whenever the listing has a moment.
        OrderedReads reads(*cancelled);
        const auto takeReady = [&](bool wait) {
            QString entry;
            while (reads.next(entry, wait))
                addEntry(std::move(entry));
        };
        QStringList refused;
        const auto storable = [&](const QString& path) {
            if (entry::isStorablePath(path))
                return true;
            refused.append(path);
            return false;
        };
        QStringList toRead;
        const auto addFile = [&](const QString& file) {
            if (listed.contains(file) || !storable(file))
                return;
            listed.add(file);
            toRead.append(file);
        };
        for (const Line& line : lines) {
            if (*cancelled)
                return;
            if (!line.entry.isEmpty())
                reads.pushEntry(line.entry);
            else if (isAudioFile(line.file) && !QFileInfo(line.file).isDir() && storable(line.file))
                reads.pushFiles({line.file});
            takeReady(false);
        }
        for (const QString& path : paths) {
            if (*cancelled)
                return;
            if (!QFileInfo(path).isDir()) {
                if (isAudioFile(path))
                    addFile(path);
                reads.pushFiles(std::exchange(toRead, {}));
                continue;
            }
            if (!storable(path))
                continue; // each of its files would carry the same fault
            const QStringList files = audioFilesIn(path);
            if (files.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this, path] { Q_EMIT nothingFound(path); }, Qt::QueuedConnection);
            for (const QString& file : files)
                addFile(file);
            reads.pushFiles(std::exchange(toRead, {}));
            takeReady(false);
        }
        takeReady(true);
        if (*cancelled)
            return;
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
