#include "platform/fileassociations.h"

#include "core/atomicsave.h"
#include "core/config.h"
#include "core/inidocument.h"
#include "core/programfolder.h"
#include "platform/desktopentry.h"
#include "platform/iconlibrary.h"
#include "platform/mimeapps.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <optional>

namespace qor {

namespace {

constexpr char kInstalledId[] = "qor-player.desktop";
// Beyond this a mimeapps.list is not one a person or a program wrote: it is left alone.
constexpr qint64 kMaxMimeAppsBytes = 16 * 1024 * 1024;

// One lock for the whole program, so that passes never interleave.
QMutex& associationLock() {
    static QMutex lock;
    return lock;
}

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString iconThemeFolder() {
    return dataHome() + QStringLiteral("/icons/hicolor/");
}

// What the icons we installed were: only those are ever removed again.
QString iconRecordPath() {
    return dataHome() + QStringLiteral("/qor-player/mimetype-icons");
}

QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

std::optional<QByteArray> readFile(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

bool save(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return saveAtomically(path, bytes);
}

struct Choices {
    QString iconLib;
    QList<std::pair<const AssociatedType*, bool>> types; // in the order of the pass
};

std::optional<Choices> readChoices() {
    const IniDocument settings = config().load();
    // Settings we cannot read say nothing: they must not release what the user chose.
    if (settings.isUnreadable())
        return std::nullopt;
    Choices choices;
    choices.iconLib =
        settings.readString(setting::FilesAssociation::IconLib, kDefaultIconLib.toString());
    const QList<AssociatedType>& types = associatedTypes();
    // MP3, WAV, WMA, MIDI, OGG
    for (const int index : {0, 1, 2, 4, 3})
        choices.types.append({&types[index], settings.readBool(types[index].key, false)});
    return choices;
}

bool anyAssociated(const Choices& choices) {
    for (const auto& [type, associated] : choices.types)
        if (associated)
            return true;
    return false;
}

QString mimeAppsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

bool updateMimeApps(const QByteArray& desktopId, const Choices& choices) {
    const QString path = mimeAppsPath();
    QByteArray before;
    if (QFileInfo::exists(path)) {
        // A file we cannot read whole is never written over.
        const auto bytes = readFile(path, kMaxMimeAppsBytes);
        if (!bytes)
            return false;
        before = *bytes;
    }
    QByteArray after = before;
    for (const auto& [type, associated] : choices.types)
        after = associated ? mimeapps::associate(after, type->mimeTypes, desktopId)
                           : mimeapps::release(after, type->mimeTypes, desktopId);
    return after == before || save(path, after);
}

QString ownEntryPath(const QString& desktopId) {
    return dataHome() + QStringLiteral("/applications/") + desktopId;
}

// GLib will not load an entry whose program path holds a "%", though the Desktop Entry rules
// allow it: such a copy is named through a link of ours whose name needs no care.
QString launcherLink(const QString& desktopId) {
    return dataHome() + QStringLiteral("/qor-player/") + desktopId.chopped(8); // less ".desktop"
}

std::optional<QString> launcherFor(const QString& desktopId, const QString& executable) {
    if (!executable.contains(u'%'))
        return executable;
    const QString link = launcherLink(desktopId);
    if (QFileInfo(link).symLinkTarget() == executable)
        return link;
    QFile::remove(link);
    QDir().mkpath(QFileInfo(link).absolutePath());
    if (!QFile::link(executable, link))
        return std::nullopt;
    return link;
}

bool writeOwnEntry(const QString& desktopId, const QString& executable, const QString& home,
                   const Choices& choices) {
    const auto program = launcherFor(desktopId, executable);
    if (!program)
        return false;
    QList<QByteArray> mimeTypes;
    for (const auto& [type, associated] : choices.types)
        if (associated)
            mimeTypes += type->mimeTypes;
    const QString path = ownEntryPath(desktopId);
    const QByteArray entry = desktopentry::entryFor(*program, home, mimeTypes);
    return readFile(path, kMaxMimeAppsBytes) == entry || save(path, entry);
}

bool removeOwnEntry(const QString& desktopId) {
    const QString path = ownEntryPath(desktopId);
    const QString link = launcherLink(desktopId);
    if (QFileInfo(link).isSymLink())
        QFile::remove(link);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

// Where an icon for a MIME type goes in the icon theme, relative to its folder: drawings
// under scalable, pictures under their size when the theme has such a folder.
QString iconPlace(const QByteArray& mimeType, const IconLibrary::Icon& icon) {
    QString name = QString::fromLatin1(mimeType);
    name.replace(u'/', u'-');
    if (icon.svg)
        return QStringLiteral("scalable/mimetypes/") + name + QStringLiteral(".svg");
    int size = 48;
    if (icon.bytes.size() >= 24) {
        const auto width = qFromBigEndian<quint32>(icon.bytes.constData() + 16);
        const auto height = qFromBigEndian<quint32>(icon.bytes.constData() + 20);
        if (width == height && QList<quint32>{16, 22, 24, 32, 48, 64, 128, 256}.contains(width))
            size = int(width);
    }
    return QStringLiteral("%1x%1/mimetypes/").arg(size) + name + QStringLiteral(".png");
}

struct RecordEntry {
    QString desktopId;
    QByteArray hash;
    QString place;
};

// Only names we make are taken from the record, so that no record, however edited, makes
// the pass remove another file.
bool isIconPlace(const QString& place) {
    static const QRegularExpression pattern(
        QStringLiteral("^(scalable|\\d{2,3}x\\d{2,3})/mimetypes/audio-[a-z0-9.+-]+\\.(svg|png)$"));
    return pattern.match(place).hasMatch() && !place.contains(u"..");
}

QList<RecordEntry> readIconRecord() {
    QList<RecordEntry> record;
    const auto bytes = readFile(iconRecordPath(), 1024 * 1024);
    if (!bytes)
        return record;
    for (const QByteArray& line : bytes->split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            continue;
        const QString place = QString::fromUtf8(fields[2]);
        if (isIconPlace(place))
            record.append({QString::fromUtf8(fields[0]), fields[1], place});
    }
    return record;
}

bool writeIconRecord(const QList<RecordEntry>& record) {
    QByteArray bytes;
    for (const RecordEntry& entry : record)
        bytes += entry.desktopId.toUtf8() + '\t' + entry.hash + '\t' + entry.place.toUtf8() + '\n';
    if (readFile(iconRecordPath(), 1024 * 1024) == bytes)
        return true;
    return save(iconRecordPath(), bytes);
}

// Installs the library's icons for the associated types and takes away the ones we installed
// before that are no longer wanted. A file we did not write, or one changed since, is never
// written over nor removed.
bool updateIcons(const QString& desktopId, const Choices& choices) {
    const QString libraryPath = findIconLibrary(choices.iconLib);
    const IconLibrary library =
        libraryPath.isEmpty() ? IconLibrary() : IconLibrary::load(libraryPath);
    QMap<QString, QByteArray> wanted;
    for (const auto& [type, associated] : choices.types) {
        const auto& icon = library.icon(type->iconIndex);
        if (!associated || !icon)
            continue;
        for (const QByteArray& mimeType : type->mimeTypes)
            wanted.insert(iconPlace(mimeType, *icon), icon->bytes);
    }

    bool ok = true;
    QList<RecordEntry> record;
    QMap<QString, QByteArray> ours; // place -> hash of what we wrote there
    for (const RecordEntry& entry : readIconRecord()) {
        if (entry.desktopId == desktopId)
            ours.insert(entry.place, entry.hash);
        else
            record.append(entry);
    }
    QStringList places = ours.keys();
    for (const QString& place : wanted.keys())
        if (!places.contains(place))
            places.append(place);
    for (const QString& place : places) {
        const QString path = iconThemeFolder() + place;
        const bool exists = QFileInfo::exists(path);
        const auto current = exists ? readFile(path, IconLibrary::kMaxIconBytes) : std::nullopt;
        const bool mine = current && ours.contains(place) && sha256(*current) == ours[place];
        const auto want = wanted.constFind(place);
        if (want != wanted.constEnd()) {
            if (exists && !mine)
                continue; // another program's icon, or the user's
            if (current != *want && !save(path, *want)) {
                ok = false;
                continue;
            }
            record.append({desktopId, sha256(*want), place});
        } else if (mine && !QFile::remove(path)) {
            ok = false;
            record.append({desktopId, ours[place], place});
        }
    }
    return writeIconRecord(record) && ok;
}

QString samePlace(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// The home the entry must name: none when it is the executable's own folder, which the
// program finds by itself, so that such a copy keeps the entry it always had.
QString homeToName(const AssociatedProgram& program) {
    if (program.home.isEmpty())
        return {};
    const QString home = QDir::cleanPath(QFileInfo(program.home).absoluteFilePath());
    return samePlace(home) == samePlace(QFileInfo(program.executable).absolutePath()) ? QString()
                                                                                      : home;
}

struct Passes {
    QMutex mutex;
    QList<TFileTypesThread*> running;
};

Passes& passes() {
    static Passes all;
    return all;
}

} // namespace

const QList<AssociatedType>& associatedTypes() {
    using namespace setting::FilesAssociation;
    static const QList<AssociatedType> types{
        {u".MP3  (MPEG Layer 3)", mp3, 1, {"audio/mpeg"}},
        {u".WAV  (Windows WAVE)", wav, 3, {"audio/x-wav", "audio/wav"}},
        {u".WMA  (Windows Media Audio)", wma, 4, {"audio/x-ms-wma"}},
        {u".OGG  (Ogg Vorbis Audio)", ogg, 2, {"audio/ogg", "audio/x-vorbis+ogg"}},
        {u".MID  (MIDI Audio)", midi, 0, {"audio/midi", "audio/x-midi"}},
    };
    return types;
}

AssociatedProgram runningProgram() {
    AssociatedProgram program(QCoreApplication::applicationFilePath());
    const ProgramFolder& folder = ProgramFolder::current();
    if (folder.layout() == ProgramFolder::Layout::Portable)
        program.home = homeToName({program.executable, folder.settingsFolder()});
    return program;
}

QString associationDesktopId(const AssociatedProgram& associated) {
    const QString installedId = QLatin1String(kInstalledId);
    const QFileInfo program(associated.executable);
    const QString home = homeToName(associated);
    // The entry installed beside the program, when the desktop finds it; it names no home.
    const QString shipped =
        QFileInfo(program.absolutePath() + QStringLiteral("/../share/applications/") + installedId)
            .canonicalFilePath();
    if (!shipped.isEmpty() && home.isEmpty()) {
        for (const QString& found :
             QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, installedId))
            if (QFileInfo(found).canonicalFilePath() == shipped)
                return installedId;
    }
    // Each copy and each home its own entry, so that neither two copies nor two homes of one
    // copy take each other's associations. A copy without a home keeps the id it always had.
    QByteArray key = program.absoluteFilePath().toUtf8();
    if (!home.isEmpty())
        key += '\0' + home.toUtf8();
    const QByteArray hash =
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(8);
    return QStringLiteral("qor-player-portable-") + QString::fromLatin1(hash) +
           QStringLiteral(".desktop");
}

bool runAssociationPass(const AssociatedProgram& program) {
    const QMutexLocker locker(&associationLock());
    const std::optional<Choices> read = readChoices();
    if (!read)
        return false;
    const Choices& choices = *read;
    const QString desktopId = associationDesktopId(program);
    const bool own = desktopId != QLatin1String(kInstalledId);
    const bool any = anyAssociated(choices);
    bool ok = true;
    // The entry is there before the defaults name it, and goes only after they stop.
    if (own && any)
        ok = writeOwnEntry(desktopId, QFileInfo(program.executable).absoluteFilePath(),
                           homeToName(program), choices) &&
             ok;
    ok = updateMimeApps(desktopId.toUtf8(), choices) && ok;
    if (own && !any)
        ok = removeOwnEntry(desktopId) && ok;
    ok = updateIcons(desktopId, choices) && ok;
    return ok;
}

TFileTypesThread::TFileTypesThread(AssociatedProgram program, QObject* parent)
    : QThread(parent)
    , m_program(std::move(program)) {}

void TFileTypesThread::run() {
    runAssociationPass(m_program);
}

void startAssociationPass() {
    // Passes still running when the program ends finish before anything static goes.
    static const bool waitAtExit = [] {
        qAddPostRoutine(waitForAssociationPasses);
        return true;
    }();
    Q_UNUSED(waitAtExit);
    auto* thread = new TFileTypesThread(runningProgram());
    {
        const QMutexLocker locker(&passes().mutex);
        passes().running.append(thread);
    }
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        const QMutexLocker locker(&passes().mutex);
        if (passes().running.removeOne(thread))
            thread->deleteLater();
    });
    thread->start();
}

void waitForAssociationPasses() {
    QList<TFileTypesThread*> threads;
    {
        const QMutexLocker locker(&passes().mutex);
        threads.swap(passes().running);
    }
    for (TFileTypesThread* thread : threads) {
        thread->wait();
        delete thread;
    }
}

} // namespace qor
