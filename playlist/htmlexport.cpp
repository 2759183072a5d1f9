/*
 * Builds the "save as HTML" page as a list of lines: a fixed head with inline style and two
 * heading divs, one numbered line per entry, and the closing tags. The lines go through
 * playlistfile::encode, so the page gets the same UTF-8 bytes and CR LF line ends as a saved
 * playlist. saveHtml writes the page through playlistfile::saveBytes.
 */
#include "playlist/htmlexport.h"

#include "playlist/entry.h"
#include "playlist/playlistfile.h"

namespace qor {

QByteArray exportHtml(const QList<QString>& entries) {
    QList<QString> lines = {
        QStringLiteral("<html>"),
        QStringLiteral("<head><title>QOR Playlist</title></head>"),
        QStringLiteral("<style TYPE=\"text/css\">"),
        QStringLiteral(".style1 {margin-top: 15px; margin-left: 15px; margin-right: 50px;"),
        QStringLiteral("font-family: \"font1, Monotype Corsiva\"; font-size: 80px; line-height: "
                       "40px;"),
        QStringLiteral("text-align: center; color: #999999; font-weight: bold; }"),
        QStringLiteral(".style2 {margin-top: -15px; margin-left: 70px; margin-right: 10px;"),
        QStringLiteral("font-family: \"font2, Arial\"; font-size: 30px; line-height: 35px;"),
        QStringLiteral("text-align: center; color: #FFFFFF; }"),
        QStringLiteral("</style>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
        QStringLiteral("<body bgcolor=\"#000000\" text=\"#FFFFFF\"><div align=\"center\" "
                       "class=\"style1\">QOR</div>"),
        QStringLiteral("<div align=\"center\" class=\"style2\">playlist</div><br>"),
        QStringLiteral("<font size=\"5\" face=\"Monotype Corsiva\" color=\"999999\">"),
    };
    // Numbering starts at 1 because of the pre-increment, so the first entry reads like
    // "1.[03:25]Some Title<BR>". Both the time and the title are HTML-escaped.
    qsizetype number = 0;
    for (const QString& line : entries) {
        // Titles are text, not markup.
        lines.append(QStringLiteral("%1.[%2]%3<BR>")
                         .arg(++number)
                         .arg(entry::GetTrackInfo(line, u"time").toHtmlEscaped(),
                              entry::displayTitle(line).toHtmlEscaped()));
    }
    lines.append(QStringLiteral("</font>"));
    lines.append(QStringLiteral("</body></html>"));
    return playlistfile::encode(lines);
}

bool saveHtml(const QString& path, const QList<QString>& entries) {
    return playlistfile::saveBytes(path, exportHtml(entries));
}

} // namespace qor
