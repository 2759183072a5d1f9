#include "playlist/playlistrecovery.h"

#include "core/atomicsave.h"
#include "core/config.h"
#include "core/inidocument.h"
#include "core/programfolder.h"
#include "playlist/playlistfile.h"
#include "playlist/playlisttabs.h"
#include "playlist/tracklist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace qor {

namespace {

constexpr QStringView kSection = u"Recovery";
constexpr QLatin1StringView kMarker("running");
constexpr QLatin1StringView kIndexFile("tabs.ini");
constexpr int kMostTabs = 10000;

QString numbered(QStringView key, qsizetype number) {
    return key.toString() + QString::number(number);
}

bool isListFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,19}\\.qorp$"));
    return pattern.match(name).hasMatch();
}

// What one write puts on disk: the lists that changed since the last one, then the index.
struct Job {
    QString folder;
    QList<std::pair<QString, QList<QString>>> lists;
    QStringList files; // every list file the index names
    QByteArray index;
};

// On the writer's thread. The index is replaced only when every list it names is on disk,
// and the files of the copy before it go only after that.
bool writeCopy(const Job& job) {
    if (!QDir().mkpath(job.folder))
        return false;
    const QDir folder(job.folder);
    for (const auto& [name, entries] : job.lists)
        if (!playlistfile::save(folder.filePath(name), entries))
            return false;
    // An earlier write that failed leaves a list this one counted on unwritten.
    for (const QString& name : job.files)
        if (!folder.exists(name))
            return false;
    if (!saveAtomically(folder.filePath(kIndexFile), job.index))
        return false;
    // Also what a process killed in the middle of a save left behind.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (name != kMarker && name != kIndexFile && !job.files.contains(name))
            QFile::remove(folder.filePath(name));
    return true;
}

void removeLists(const QString& path) {
    const QDir folder(path);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (name != kMarker)
            QFile::remove(folder.filePath(name));
}

} // namespace

std::optional<PlaylistRecovery::Index> PlaylistRecovery::parseIndex(const QByteArray& bytes) {
    const IniDocument document = IniDocument::decode(bytes);
    const int count = document.integer(kSection, u"Count", 0);
    if (count < 1 || count > kMostTabs)
        return std::nullopt;
    Index index;
    for (int n = 1; n <= count; ++n) {
        Tab tab;
        tab.caption = document.value(kSection, numbered(u"Caption", n)).value_or(QString());
        tab.file = document.value(kSection, numbered(u"File", n)).value_or(QString());
        tab.topIndex = std::max(0, document.integer(kSection, numbered(u"TopIndex", n), 0));
        // A caption names a file in Pls/ too: one that could not be a tab's is not ours.
        if (tab.caption.isEmpty() || tab.caption.contains(u'/') || tab.caption == u"." ||
            tab.caption == u".." || !isListFileName(tab.file))
            return std::nullopt;
        index.tabs.append(tab);
    }
    const int active = document.integer(kSection, u"Active", 0);
    index.active = active >= 0 && active < count ? active : 0;
    return index;
}

QByteArray PlaylistRecovery::encodeIndex(const Index& index) {
    IniDocument document;
    document.setValue(kSection, u"Count", QString::number(index.tabs.size()));
    document.setValue(kSection, u"Active", QString::number(index.active));
    for (qsizetype i = 0; i < index.tabs.size(); ++i) {
        const Tab& tab = index.tabs[i];
        document.setValue(kSection, numbered(u"Caption", i + 1), tab.caption);
        document.setValue(kSection, numbered(u"File", i + 1), tab.file);
        document.setValue(kSection, numbered(u"TopIndex", i + 1), QString::number(tab.topIndex));
    }
    return document.encode();
}

PlaylistRecovery::PlaylistRecovery(PlaylistTabs& tabs, QObject* parent)
    : QObject(parent)
    , m_tabs(tabs) {
    // One writer: the copies land in the order they were taken.
    m_writer.setMaxThreadCount(1);
    m_delay.setSingleShot(true);
    // A coarse timer may fire 5 % early, which would write more often than the interval.
    m_delay.setTimerType(Qt::PreciseTimer);
    connect(&m_delay, &QTimer::timeout, this, &PlaylistRecovery::writeNow);
}

PlaylistRecovery::~PlaylistRecovery() {
    m_writer.waitForDone();
}

QString PlaylistRecovery::folder() {
    return ProgramFolder::current().playlistFolder() + QStringLiteral("/.recovery");
}

bool PlaylistRecovery::begin() {
    if (ProgramFolder::current().isReadOnly())
        return false;
    const QDir dir(folder());
    const bool endedUncleanly = dir.exists(kMarker);
    m_keeping = keepsLists();
    const bool recovered = m_keeping && endedUncleanly && recover();
    if (!m_keeping)
        removeLists(dir.path());

    // New list files never take the name of one the copy on disk still names.
    for (const QString& name : dir.entryList({QStringLiteral("*.qorp")}, QDir::Files))
        m_nextFile = std::max(m_nextFile, name.chopped(5).toULongLong() + 1);
    QDir().mkpath(dir.path());
    saveAtomically(dir.filePath(kMarker), QByteArray::number(QCoreApplication::applicationPid()));

    for (int i = 0; i < m_tabs.count(); ++i)
        watch(m_tabs.list(i));
    connect(&m_tabs, &PlaylistTabs::tabInserted, this, [this](int index) {
        watch(m_tabs.list(index));
        changed();
    });
    connect(&m_tabs, &PlaylistTabs::tabRemoved, this, &PlaylistRecovery::changed);
    connect(&m_tabs, &PlaylistTabs::captionChanged, this, &PlaylistRecovery::changed);
    connect(&m_tabs, &PlaylistTabs::activeChanged, this, &PlaylistRecovery::changed);
    m_active = true;
    return recovered;
}

bool PlaylistRecovery::recover() {
    const QDir dir(folder());
    QFile indexFile(dir.filePath(kIndexFile));
    if (!indexFile.open(QIODevice::ReadOnly))
        return false;
    const std::optional<Index> index = parseIndex(indexFile.readAll());
    if (!index)
        return false;
    const QDateTime copied = QFileInfo(indexFile).lastModified();
    const QDir saved(ProgramFolder::current().playlistFolder());
    QList<PlaylistTabs::SavedTab> tabs;
    for (const Tab& tab : index->tabs) {
        // Saved after the copy was taken: by a close whose other lists could not be saved.
        const QFileInfo own(saved.filePath(tab.caption + QStringLiteral(".qorp")));
        std::optional<QList<QString>> entries;
        if (own.lastModified() > copied)
            entries = playlistfile::load(own.filePath());
        if (!entries)
            entries = playlistfile::load(dir.filePath(tab.file));
        // The copy is of one moment or not used at all: the saved lists are whole.
        if (!entries)
            return false;
        tabs.append({tab.caption, std::move(*entries), tab.topIndex});
    }
    return m_tabs.replaceTabs(std::move(tabs), index->active);
}

bool PlaylistRecovery::keepsLists() const {
    return config().readBool(setting::Playlist::SavePlaylist, true);
}

void PlaylistRecovery::flush() {
    if (!m_active)
        return;
    m_delay.stop();
    writeNow();
    m_writer.waitForDone();
}

void PlaylistRecovery::finish(bool listsSaved) {
    if (!m_active)
        return;
    m_active = false;
    m_delay.stop();
    disconnect(&m_tabs, nullptr, this, nullptr);
    m_writer.waitForDone();
    if (listsSaved) {
        // The mark first: without it, whatever of the copy is left is never taken back.
        QFile::remove(QDir(folder()).filePath(kMarker));
        QDir(folder()).removeRecursively();
    }
}

void PlaylistRecovery::watch(TrackList* list) {
    if (!list || m_watched.contains(list))
        return;
    m_watched.insert(list);
    const auto edited = [this, list] {
        m_files.remove(list);
        changed();
    };
    connect(list, &QAbstractItemModel::rowsInserted, this, edited);
    connect(list, &QAbstractItemModel::rowsRemoved, this, edited);
    connect(list, &QAbstractItemModel::rowsMoved, this, edited);
    connect(list, &QAbstractItemModel::modelReset, this, edited);
    connect(list, &QAbstractItemModel::dataChanged, this, edited);
    connect(list, &QAbstractItemModel::layoutChanged, this, edited);
    connect(list, &QObject::destroyed, this, [this, list] {
        m_watched.remove(list);
        m_files.remove(list);
    });
}

void PlaylistRecovery::changed() {
    if (!m_active || m_delay.isActive())
        return;
    // The first change after a quiet spell is written at once; later ones wait for the
    // interval to pass since that write, together.
    const qint64 since = m_sinceWrite.isValid() ? m_sinceWrite.elapsed() : kIntervalMs;
    m_delay.start(int(std::max<qint64>(0, kIntervalMs - since)));
}

void PlaylistRecovery::writeNow() {
    // The options window may have changed the user's mind since the last write.
    if (!keepsLists()) {
        if (m_keeping)
            removeCopy();
        m_keeping = false;
        return;
    }
    m_keeping = true;
    m_sinceWrite.start();

    Job job;
    job.folder = folder();
    Index index;
    index.active = m_tabs.activeIndex();
    for (int i = 0; i < m_tabs.count(); ++i) {
        const TrackList* list = m_tabs.list(i);
        QString& file = m_files[list];
        if (file.isEmpty()) {
            file = QString::number(m_nextFile++) + QStringLiteral(".qorp");
            // Shares the entries' storage: the copy costs the UI thread nothing.
            job.lists.append({file, list->entries()});
        }
        job.files.append(file);
        index.tabs.append({m_tabs.caption(i), m_tabs.topIndex(i), file});
    }
    job.index = encodeIndex(index);
    m_writer.start([this, job = std::move(job)] {
        const bool ok = writeCopy(job);
        QMetaObject::invokeMethod(
            this, [this, ok] { jobDone(ok); }, Qt::QueuedConnection);
    });
}

void PlaylistRecovery::removeCopy() {
    m_files.clear();
    m_writer.start([path = folder()] { removeLists(path); });
}

void PlaylistRecovery::jobDone(bool ok) {
    if (!ok) {
        // Which list files made it is unknown: the next write has them all, and comes without
        // waiting for another edit (the disk may have room again by then).
        m_files.clear();
        changed();
    }
    Q_EMIT written(ok);
}

} // namespace qor
