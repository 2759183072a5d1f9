#include "playlist/filedeletion.h"

#include "playlist/entry.h"
#include "playlist/tracklist.h"

#include <QFile>

namespace qor {

void deleteSelectedFiles(TrackList& list,
                         const std::function<bool(const QString& entry)>& confirm) {
    QList<qsizetype> removed;
    for (const qsizetype row : list.selectedRows()) {
        const QString line = list.entry(row);
        if (!confirm(line))
            continue;
        const QString file = entry::playedPath(line);
        if (!entry::isStreamAddress(file))
            QFile::remove(file);
        removed.append(row);
    }
    list.remove(removed);
}

} // namespace qor
