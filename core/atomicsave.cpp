#include "core/atomicsave.h"

#include <QSaveFile>
#include <unistd.h>

namespace qor {

bool saveAtomically(const QString& path, const QByteArray& bytes,
                    QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    // Unbuffered, a full disk fails the write itself. Buffered, it fails only in the flush
    // inside commit(), which commit() does not count: the empty temporary file would take the
    // old file's place and the save would be reported done.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // commit() syncs too, but takes no notice of a failure there, where network file systems
    // and quotas may report one.
    if ((permissions && !file.setPermissions(permissions)) || file.write(bytes) != bytes.size() ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace qor
