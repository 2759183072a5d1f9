/*
 * Decides whether a folder is on read-only storage by checking its nearest existing ancestor three
 * ways, stopping at the first that says read-only.
 */
#include "core/readonlymedium.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qor {

namespace {

constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;

QString nearestExisting(QString folder) {
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    // Climbs parents until one exists; the root is its own parent, which ends the walk.
    // "/media/cd/new/sub" becomes "/media/cd" when only that exists.
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    return folder;
}

} // namespace

bool isReadOnlyMedium(const QString& folder) {
    const QByteArray path = QFile::encodeName(nearestExisting(folder));
    struct statvfs vfs {};
    if (::statvfs(path.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) {
        return true;
    }
    struct statfs fs {};
    if (::statfs(path.constData(), &fs) == 0 &&
        (fs.f_type == kIso9660Magic || fs.f_type == kUdfMagic)) {
        return true;
    }
    return ::access(path.constData(), W_OK) != 0;
}

} // namespace qor
