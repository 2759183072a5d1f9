#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// The texts that tell the user what could not be kept in a playlist, each followed by the
// names concerned, one a line.

// Files not added because an entry cannot hold their paths ("|" or a line break in them).
QString refusedPathsMessage(const QStringList& paths);

// Files that were to be deleted from the disk but are still there.
QString undeletedFilesMessage(const QStringList& files);

// Why a playlist file given to open added nothing.
enum class PlaylistRefusal {
    Unreadable, // gone, a folder, or not ours to read
    NotText,    // binary bytes: not a playlist of any kind
};
QString refusedPlaylistMessage(const QString& path, PlaylistRefusal why);

// Playlists whose files could not be written (a full disk, a file where Pls/ should be), by
// their captions.
QString unsavedPlaylistsMessage(const QStringList& captions);
// What could not be saved when the player closed: the playlists by their captions, and the
// settings file when it could not be written (an empty path when it was).
QString unsavedAtExitMessage(const QStringList& captions, const QString& settingsFile);

} // namespace qor
