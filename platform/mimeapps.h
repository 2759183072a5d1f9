#pragma once

#include <QByteArray>
#include <QList>

namespace qor::mimeapps {

// Edits of a mimeapps.list, the user's choice of the programs that open each MIME type. The
// file is the user's and other programs': an edit changes only the lines it has to, so their
// choices, comments, other sections and lines we do not understand (also binary junk, invalid
// UTF-8 or lines of any length) stay byte for byte.

inline constexpr char kDefaultApplications[] = "Default Applications";
inline constexpr char kAddedAssociations[] = "Added Associations";
inline constexpr char kRemovedAssociations[] = "Removed Associations";

// Puts desktopId first for each MIME type in the default applications and the added
// associations, keeping the programs listed there after it, and takes it off the removed
// associations, which would otherwise hide it.
QByteArray associate(const QByteArray& file, const QList<QByteArray>& mimeTypes,
                     const QByteArray& desktopId);

// Takes desktopId off the default applications and the added associations of each MIME type;
// a key left with no program is removed. Everything else stays as it was.
QByteArray release(const QByteArray& file, const QList<QByteArray>& mimeTypes,
                   const QByteArray& desktopId);

// The desktop ids a section lists for a MIME type, in order (all lines of that key, all
// sections of that name).
QList<QByteArray> entries(const QByteArray& file, const QByteArray& section,
                          const QByteArray& mimeType);

} // namespace qor::mimeapps
