#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qor::desktopentry {

// One argument of an Exec line as the Desktop Entry rules want it: quoted when it holds a
// reserved character, with ", `, $ and \ escaped inside the quotes and % doubled, so that
// a launcher runs exactly that path whatever it holds.
QString execArgument(const QString& argument);

// A value as a desktop entry stores it: backslashes, line breaks and tabs escaped.
QString escapeValue(const QString& value);

// The desktop entry that opens the MIME types with the program at executable, and whose
// action "add" hands a file to its playlist: what a copy of the player that is not installed
// writes for itself, naming only the types the user gave it. A home that is not empty is
// handed to the program as --home, so that the files reach the player on that folder. The
// installed one ships resources/qor-player.desktop.
QByteArray entryFor(const QString& executable, const QString& home,
                    const QList<QByteArray>& mimeTypes);

} // namespace qor::desktopentry
