#pragma once

#include <QString>
#include <functional>

namespace qor {

class TrackList;

// Deletes the files of the selected entries from the disk. Each selected entry, in list order,
// is offered to confirm once; on yes its file is deleted and the entry removed, also when the
// file could not be deleted. Stream addresses are never taken for files.
void deleteSelectedFiles(TrackList& list, const std::function<bool(const QString& entry)>& confirm);

} // namespace qor
