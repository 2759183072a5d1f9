/*
 * Builds a desktop entry's text with two layers of escaping. execArgument() quotes and escapes one
 * argument for an Exec line, then escapeValue() escapes the whole Exec value as the file stores
 * strings. entryFor() joins them into the main Exec line ending in %f and the "add" action's line
 * ending in %f /d, lists the MIME types, and returns UTF-8.
 */
#include "platform/desktopentry.h"

namespace qor::desktopentry {

namespace {

// The characters that make the Desktop Entry rules ask for a quoted argument.
constexpr QStringView kReserved = u" \t\n\"'\\><~|&;$*?#()`";
// The ones that need a backslash inside the quotes.
constexpr QStringView kEscapedInQuotes = u"\"`$\\";

} // namespace

// An empty argument is quoted too, so it stays an argument. "/a b$c" becomes "/a b\$c" in quotes,
// while "50%", which has no reserved character, stays unquoted as "50%%".
QString execArgument(const QString& argument) {
    bool quoted = argument.isEmpty();
    for (const QChar c : argument)
        quoted = quoted || kReserved.contains(c);
    QString text;
    for (const QChar c : argument) {
        if (quoted && kEscapedInQuotes.contains(c))
            text += u'\\';
        text += c;
        // A lone % would start a field code.
        if (c == u'%')
            text += u'%';
    }
    return quoted ? u'"' + text + u'"' : text;
}

// Only a space at index 0 becomes \s, so that a leading blank of the value is not lost; later
// spaces stay as they are.
QString escapeValue(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            text += QStringLiteral("\\\\");
        else if (c == u'\n')
            text += QStringLiteral("\\n");
        else if (c == u'\t')
            text += QStringLiteral("\\t");
        else if (c == u'\r')
            text += QStringLiteral("\\r");
        else if (c == u' ' && i == 0)
            text += QStringLiteral("\\s");
        else
            text += c;
    }
    return text;
}

QByteArray entryFor(const QString& executable, const QString& home,
                    const QList<QByteArray>& mimeTypes) {
    QString program = execArgument(executable);
    // The home follows the program and comes before the field codes, for example: /opt/qor --home
    // /data/qor %f.
    if (!home.isEmpty())
        program += QStringLiteral(" --home ") + execArgument(home);
    QString text;
    text += u"[Desktop Entry]\n"
            u"Type=Application\n"
            u"Name=QOR Player\n"
            u"GenericName=Audio Player\n"
            u"GenericName[ru]=Аудиоплеер\n"
            u"Comment=Plays audio files and keeps playlists\n"
            u"Comment[ru]=Воспроизводит аудиофайлы и ведёт плейлисты\n";
    // escapeValue() runs after execArgument(), so a backslash inside the quotes is doubled twice:
    // one backslash in a path becomes four in the file.
    text += QStringLiteral("Exec=") + escapeValue(program + QStringLiteral(" %f")) + u'\n';
    text += u"Icon=qor-player\n"
            u"Terminal=false\n"
            u"Categories=AudioVideo;Audio;Player;\n"
            u"MimeType=";
    // Each type ends with ';', so an empty list leaves MimeType= with nothing after it.
    for (const QByteArray& mimeType : mimeTypes)
        text += QString::fromLatin1(mimeType) + u';';
    text += u"\n"
            u"Actions=add;\n"
            u"\n"
            u"[Desktop Action add]\n"
            u"Name=Add to QOR Player playlist\n"
            u"Name[ru]=Добавить в QOR Player плейлист\n";
    text += QStringLiteral("Exec=") + escapeValue(program + QStringLiteral(" %f /d")) + u'\n';
    return text.toUtf8();
}

} // namespace qor::desktopentry
