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

enum class Outcome { Removed, Kept, Failed };

// Takes the file out of its place: into the trash, or for good when the user says so.
Outcome removeFile(const QString& file, const FileDeletionQuestions& ask) {
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return Outcome::Removed; // gone before
    // A folder now stands where the file was: not what the user chose.
    if (info.isDir() && !info.isSymLink())
        return Outcome::Failed;
    if (homeTrashReady() && QFile::moveToTrash(file))
        return Outcome::Removed;
    if (!ask.confirmWithoutTrash(file))
        return Outcome::Kept;
    if (QFile::remove(file))
        return Outcome::Removed;
    const QFileInfo after(file);
    return after.exists() || after.isSymLink() ? Outcome::Failed : Outcome::Removed;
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

QStringList deleteSelectedFiles(TrackList& list, const FileDeletionQuestions& ask) {
    const QPointer<TrackList> guard(&list);
    QList<Line> chosen;
    for (const qsizetype row : list.selectedRows())
        chosen.append({row, list.entry(row)});

    QList<Line> removed;
    QStringList failed;
    for (const Line& line : std::as_const(chosen)) {
        // The list closed while a question showed: the user has moved on.
        if (!guard)
            break;
        if (!ask.confirm(line.text))
            continue;
        const QString file = entry::playedPath(line.text);
        switch (entry::isStreamAddress(file) ? Outcome::Removed : removeFile(file, ask)) {
        case Outcome::Removed:
            removed.append(line);
            break;
        case Outcome::Failed:
            failed.append(file);
            break;
        case Outcome::Kept:
            break;
        }
    }
    if (guard) {
        QList<qsizetype> rows;
        for (const Line& line : std::as_const(removed)) {
            if (const qsizetype row = findAgain(*guard, line, rows); row >= 0)
                rows.append(row);
        }
        guard->remove(rows);
    }
    return failed;
}

} // namespace qor
