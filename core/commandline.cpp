/*
 * Splits the player's argument list into options and plain arguments, stopping at the first option
 * it cannot understand, and builds the help text. parseCommandLine walks the list once, and
 * CommandLine::addOnly then reads only what that walk kept in arguments.
 */
#include "core/commandline.h"

#include "core/version.h"

namespace qor {

bool CommandLine::addOnly() const {
    // Only the second kept argument is checked, so "FILE /D" adds only, while "/d FILE" or a "/d"
    // in third place does not.
    return arguments.size() >= 2 && arguments[1].compare(u"/d", Qt::CaseInsensitive) == 0;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // A lone "-" and anything after "--" are kept as arguments, so a file whose name starts
        // with a dash can be given after "--".
        if (optionsEnded || !arg.startsWith(u'-') || arg == u"-") {
            line.arguments << arg;
        } else if (arg == u"--") {
            optionsEnded = true;
        } else if (arg == u"--help" || arg == u"-h") {
            line.help = true;
        } else if (arg == u"--version") {
            line.version = true;
        } else if (arg == u"--home") {
            // An empty next argument is refused as well as a missing one, since an empty home is
            // the same as no --home at all.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                line.error = QStringLiteral("--home needs a folder");
                // Returning here keeps the fields set so far and drops every argument after the
                // bad option.
                return line;
            }
            line.home = arguments[++i];
        } else if (arg.startsWith(u"--home=")) {
            line.home = arg.mid(7);
            if (line.home.isEmpty()) {
                line.error = QStringLiteral("--home needs a folder");
                return line;
            }
        } else {
            line.error = QStringLiteral("unknown option '%1'").arg(arg);
            return line;
        }
    }
    return line;
}

QString commandLineUsage() {
    return QStringLiteral("Usage: qor-player [--home DIR] [FILE [/d]]\n"
                          "%1 %2 (%3): a compact skinned audio player.\n"
                          "\n"
                          "  FILE        play FILE (a running player is handed the file)\n"
                          "  FILE /d     add FILE to the current playlist without playing it\n"
                          "  --home DIR  keep settings, playlists, languages and skins in DIR\n"
                          "              (also: the QOR_HOME environment variable)\n"
                          "  --version   print the version and exit\n"
                          "  --help      print this help and exit\n")
        .arg(QLatin1StringView(kAppTitle), QLatin1StringView(kVersion),
             QLatin1StringView(kBuildText));
}

} // namespace qor
