/*
 * Turns a second copy's command line into a byte record for the running copy, and turns such a
 * record back into a path. Only the first argument is sent.
 */
#include "core/filecommand.h"

#include "core/commandline.h"

#include <QDir>
#include <QFile>

namespace qor {

QByteArray encodeFileCommand(const CommandLine& line, const QString& workingDir) {
    if (line.arguments.isEmpty()) {
        return {};
    }
    QString path = line.arguments.first();
    if (!path.isEmpty() && !path.contains(u"://")) {
        path = QDir::cleanPath(QDir(workingDir).absoluteFilePath(path));
    }
    return (line.addOnly() ? 'd' : 'o') + QFile::encodeName(path);
}

std::optional<FileCommand> decodeFileCommand(QByteArrayView record) {
    if (record.isEmpty() || record.size() > kMaxFileCommandSize || record.contains('\0')) {
        return std::nullopt;
    }
    // Any first byte other than 'd' means open and play.
    return FileCommand{QFile::decodeName(record.sliced(1).toByteArray()), record.front() == 'd'};
}

} // namespace qor
