#pragma once

#include <QString>
#include <functional>

namespace qor {

class TrackList;

// What deleting files from the disk asks, one file at a time. Each question waits for the
// user, and anything may happen to the list meanwhile.
struct FileDeletionQuestions {
    // The entry's file is about to go to the trash.
    std::function<bool(const QString& entry)> confirm;
    // The file's disk has no trash: whether to delete it for good.
    std::function<bool(const QString& file)> confirmWithoutTrash;
};

// Moves the files of the selected entries to the desktop's trash and takes the entries out of
// the list. Each selected entry, in list order, is offered to confirm once; a file the trash
// cannot take is deleted only when confirmWithoutTrash says so, and otherwise stays, with its
// entry. An entry whose file is already gone is taken out on yes. Stream addresses are never
// taken for files. The entries are found again by their text after the questions, in a list
// that may have changed or closed in between.
void deleteSelectedFiles(TrackList& list, const FileDeletionQuestions& ask);

} // namespace qor
