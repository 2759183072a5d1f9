#pragma once

#include <QByteArray>
#include <QString>
#include <climits>
#include <optional>

namespace qor {

struct CommandLine;

// A record another copy of the player hands to the running one: a command letter ('o' open
// and play, 'd' add to the playlist only) followed by the path in the file-name encoding.
struct FileCommand {
    QString fileName;
    bool onlyUpdatePlaylist = false;
};

// Longer records cannot hold a path (a letter and PATH_MAX bytes) and are dropped unread.
inline constexpr qsizetype kMaxFileCommandSize = PATH_MAX + 1;

// The record for a second copy's command line: empty without arguments; a relative path is
// made absolute against workingDir, since the running copy has a working folder of its own.
QByteArray encodeFileCommand(const CommandLine& line, const QString& workingDir);

// Nothing for an empty record, one too long to hold a path, or one with a NUL byte.
std::optional<FileCommand> decodeFileCommand(QByteArrayView record);

} // namespace qor
