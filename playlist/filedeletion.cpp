#include "playlist/filedeletion.h"

#include "playlist/entry.h"
#include "playlist/tracklist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace qor {

namespace {

struct Line {
    qsizetype row = -1;
    QString text;
};

// The desktop's trash in the user's data folder, made when missing. Qt 6.4 moves a file it
// finds no trash for into "files" under the current folder, so the player never asks it to
// trash a file without this one in place.
bool homeTrashReady() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return false;
    const QDir trash(data + QStringLiteral("/Trash"));
    const bool made = !trash.exists();
    if (!trash.mkpath(QStringLiteral("files")) || !trash.mkpath(QStringLiteral("info")))
        return false;
    // What the user threw away is nobody else's to read.
    if (made)
        QFile::setPermissions(trash.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// Whether the file is out of its place now: in the trash, deleted for good, or gone before.
bool removeFile(const QString& file, const FileDeletionQuestions& ask) {
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (homeTrashReady() && QFile::moveToTrash(file))
        return true;
    if (!ask.confirmWithoutTrash(file))
        return false;
    return QFile::remove(file) || !QFileInfo::exists(file);
}

// The row holding the line now: where it was if it is still there, else its first other
// place not taken yet.
qsizetype findAgain(const TrackList& list, const Line& line, const QList<qsizetype>& taken) {
    if (line.row < list.size() && list.entry(line.row) == line.text && !taken.contains(line.row))
        return line.row;
    for (qsizetype row = 0; row < list.size(); ++row) {
        if (list.entry(row) == line.text && !taken.contains(row))
            return row;
    }
    return -1;
}

} // namespace

void deleteSelectedFiles(TrackList& list, const FileDeletionQuestions& ask) {
    const QPointer<TrackList> guard(&list);
    QList<Line> chosen;
    for (const qsizetype row : list.selectedRows())
        chosen.append({row, list.entry(row)});

    QList<Line> removed;
    for (const Line& line : std::as_const(chosen)) {
        if (!ask.confirm(line.text))
            continue;
        const QString file = entry::playedPath(line.text);
        if (entry::isStreamAddress(file) || removeFile(file, ask))
            removed.append(line);
    }
    if (!guard)
        return;
    QList<qsizetype> rows;
    for (const Line& line : std::as_const(removed)) {
        if (const qsizetype row = findAgain(*guard, line, rows); row >= 0)
            rows.append(row);
    }
    guard->remove(rows);
}

} // namespace qor
