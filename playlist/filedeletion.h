#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qor {

class TrackList;

// What deleting files from the disk asks, one file at a time. Each question waits for the
// user, and anything may happen to the list meanwhile.
struct FileDeletionQuestions {
    // The entry's file is about to go to the trash.
    std::function<bool(const QString& entry)> confirm;
    // The trash cannot take the file (the disk has none, or it may not be moved there):
    // whether to delete it for good.
    std::function<bool(const QString& file)> confirmWithoutTrash;
};

// Moves the files of the selected entries to the desktop's trash and takes the entries out of
// the list. Each selected entry, in list order, is offered to confirm once; a file the trash
// cannot take is deleted only when confirmWithoutTrash says so, and otherwise stays, with its
// entry. An entry whose file is already gone is taken out on yes. Stream addresses are never
// taken for files, nor a folder that stands where the file was. The entries are found again
// by their text after the questions, in a list that may have changed; when the list closes,
// no more is asked. Returns the files that were to go but could not be deleted: they and
// their entries stay.
QStringList deleteSelectedFiles(TrackList& list, const FileDeletionQuestions& ask);

} // namespace qor
