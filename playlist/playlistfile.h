#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qor::playlistfile {

// The lines of a playlist file, one entry each. A byte-order mark decides the encoding (UTF-8,
// UTF-16 LE or BE); without one, valid UTF-8 is UTF-8 and anything else Windows-1251. Lines
// end at CR LF, CR or LF; empty lines are kept; a final line break adds no entry. Lines that are
// the same text share one QString (which a change of one of them detaches from the others).
QList<QString> decode(QByteArrayView bytes);

// UTF-8 without a byte-order mark, CR LF after every line.
QByteArray encode(const QList<QString>& entries);

// Nothing when the file cannot be read.
std::optional<QList<QString>> load(const QString& path);
// Writes a temporary file beside the old one and renames it over: a failed save leaves the
// old file as it was.
bool save(const QString& path, const QList<QString>& entries);
bool saveBytes(const QString& path, const QByteArray& bytes);

} // namespace qor::playlistfile
