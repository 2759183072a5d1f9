#pragma once

#include <QString>

namespace qor {

// True when the folder (or, if it does not exist yet, its nearest existing parent) lies on a
// CD/DVD file system (iso9660, udf), on a read-only mount, or cannot be written by us.
bool isReadOnlyMedium(const QString& folder);

} // namespace qor
