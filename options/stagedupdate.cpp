#include "options/stagedupdate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace qor::update {

namespace {

constexpr QStringView kStagedName = u".update-staged";
constexpr QStringView kUnpackPrefix = u".update-unpacking-";
constexpr QStringView kDownloadPrefix = u".update-download-";
// What all of the updater's own working names begin with.
constexpr QStringView kWorkingPrefix = u".update-";

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A name that stays inside the folder: relative, '/'-separated, no "..", "." or empty parts,
// nothing a file name on Linux cannot or should not hold.
bool isSafeName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\'))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    QStringView path(name);
    if (path.endsWith(u'/'))
        path.chop(1); // a folder entry
    for (const QStringView part : path.split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return true;
}

// A portable copy keeps the user's settings in the program folder itself: the settings file,
// the proxy password beside it and the saved playlists. A release never ships them, so an
// archive that would write one of them, or over the updater's own working files, is not ours.
// Case does not count: such a name is suspect whichever way it is written.
bool isUsersName(const QString& name) {
    const QStringView first = QStringView(name).left(name.indexOf(u'/'));
    return first.startsWith(kWorkingPrefix, Qt::CaseInsensitive) ||
           first.compare(u"Pls", Qt::CaseInsensitive) == 0 ||
           first.compare(u"QOR.ini", Qt::CaseInsensitive) == 0 ||
           first.compare(u"proxy-password", Qt::CaseInsensitive) == 0;
}

// The Unix mode a zip entry carries, when it was packed on Unix.
std::optional<mode_t> unixMode(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 ||
        system != ZIP_OPSYS_UNIX)
        return std::nullopt;
    return mode_t(attributes >> 16);
}

using Result = StagedUpdate::Result;

Result unpack(const QString& archivePath, const QString& target) {
    int zipError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(
        QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    if (!archive)
        return Result::NotAZip;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0)
        return Result::NotAZip;
    if (count > StagedUpdate::kMaxEntries)
        return Result::TooLarge;

    // Every name first: an archive with one bad entry is refused before anything is written.
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName)
            return Result::NotAZip;
        const QString name = QString::fromUtf8(rawName);
        if (!isSafeName(name) || isUsersName(name))
            return Result::UnsafeEntry;
        const std::optional<mode_t> mode = unixMode(archive.get(), index);
        if (mode && (*mode & S_IFMT) != 0 && !S_ISREG(*mode) && !S_ISDIR(*mode))
            return Result::UnsafeEntry; // links, devices, pipes
        names << name;
    }

    const QDir folder(target);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const QString& name = names[qsizetype(i)];
        const std::optional<mode_t> mode = unixMode(archive.get(), index);
        if (name.endsWith(u'/')) {
            if (!folder.mkpath(name))
                return Result::WriteFailed;
            continue;
        }
        const QString path = folder.filePath(name);
        if (!QDir().mkpath(QFileInfo(path).path()))
            return Result::WriteFailed;
        // NewOnly: a second entry of the same name is refused rather than overwriting.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return out.exists() ? Result::UnsafeEntry : Result::WriteFailed;
        std::unique_ptr<zip_file_t, FileCloser> entry(zip_fopen_index(archive.get(), index, 0));
        if (!entry)
            return Result::NotAZip;
        char buffer[64 * 1024];
        for (;;) {
            // The sizes an entry states are only claims: count what actually comes out.
            const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
            if (got < 0)
                return Result::NotAZip;
            if (got == 0)
                break;
            total += got;
            if (total > StagedUpdate::kMaxUnpackedBytes)
                return Result::TooLarge;
            if (out.write(buffer, got) != got)
                return Result::WriteFailed;
        }
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (mode && (*mode & S_IXUSR))
            permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (!out.flush() || !out.setPermissions(permissions))
            return Result::WriteFailed;
    }
    return Result::Done;
}

} // namespace

QString StagedUpdate::stagedFolder(const QString& programFolder) {
    return QDir(programFolder).filePath(kStagedName.toString());
}

StagedUpdate::Result StagedUpdate::stage(const QString& archivePath, const QString& programFolder) {
    QTemporaryDir unpacking(
        QDir(programFolder).filePath(kUnpackPrefix.toString() + QStringLiteral("XXXXXX")));
    if (!unpacking.isValid())
        return Result::WriteFailed;
    const Result unpacked = unpack(archivePath, unpacking.path());
    if (unpacked != Result::Done)
        return unpacked; // the temporary folder goes with everything in it
    // An older staged update that never started is replaced by this one.
    const QString staged = stagedFolder(programFolder);
    if (QFileInfo::exists(staged) && !QDir(staged).removeRecursively())
        return Result::WriteFailed;
    if (!QDir().rename(unpacking.path(), staged))
        return Result::WriteFailed;
    unpacking.setAutoRemove(false);
    return Result::Done;
}

StagedUpdate::Result StagedUpdate::apply(const QString& programFolder) {
    const QDir program(programFolder);
    // Unpacking that a crash interrupted: never complete, never used.
    for (const QString& left : program.entryList({kUnpackPrefix.toString() + u'*'},
                                                 QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        QDir(program.filePath(left)).removeRecursively();
    // Likewise a download a crash interrupted, which may be as large as a whole package.
    for (const QString& left :
         program.entryList({kDownloadPrefix.toString() + u'*'}, QDir::Files | QDir::Hidden))
        QFile::remove(program.filePath(left));

    const QString staged = stagedFolder(programFolder);
    const QFileInfo stagedInfo(staged);
    if (!stagedInfo.isDir() || stagedInfo.isSymLink())
        return Result::Nothing;
    const QDir stagedDir(staged);
    QDirIterator files(staged, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    bool allMoved = true;
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = program.filePath(stagedDir.relativeFilePath(from));
        std::error_code failure;
        // rename() puts the new file in place in one step, over the old one; a running
        // program keeps the old file it has open.
        if (!QDir().mkpath(QFileInfo(to).path()))
            allMoved = false;
        else
            std::filesystem::rename(QFile::encodeName(from).toStdString(),
                                    QFile::encodeName(to).toStdString(), failure);
        if (failure)
            allMoved = false;
    }
    if (!allMoved)
        return Result::WriteFailed; // kept for the next start
    return QDir(staged).removeRecursively() ? Result::Done : Result::WriteFailed;
}

} // namespace qor::update
