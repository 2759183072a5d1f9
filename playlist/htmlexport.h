#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qor {

// The list as the fixed-style HTML page of "save the track list as HTML": a title, a subtitle
// and one numbered line per entry with its time and display title. UTF-8, CR LF line ends.
QByteArray exportHtml(const QList<QString>& entries);
// Written whole or not at all.
bool saveHtml(const QString& path, const QList<QString>& entries);

} // namespace qor
