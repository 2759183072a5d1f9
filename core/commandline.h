#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// The player's own command line: options first, then the file to open and, optionally, "/d"
// to add it to the playlist without playing it.
struct CommandLine {
    bool help = false;
    bool version = false;
    QString home;          // --home DIR: a portable program folder
    QStringList arguments; // the rest, in order
    QString error;         // set when the line cannot be understood

    // "/d" (in any case) as the second argument asks to add only.
    bool addOnly() const;
};

CommandLine parseCommandLine(const QStringList& arguments);
QString commandLineUsage();

} // namespace qor
