/*
 * Reads M3U and PLS playlist bytes into items with a location, a title and a length, and writes
 * items back as M3U8. Both readers get their lines from playlistfile::decode and pass each
 * location through resolve. resolve leaves stream addresses alone, turns file URLs into local
 * paths and makes relative paths absolute against the playlist's folder. M3U takes its title and
 * length from the #EXTINF line before a location; PLS gathers numbered keys into one item per
 * number. A length that does not parse stays -1.
 */
#include "playlist/externalplaylist.h"

#include "core/textcodec.h"
#include "playlist/entry.h"
#include "playlist/playlistfile.h"

#include <QDir>
#include <QUrl>
#include <map>

namespace qor::externalplaylist {

namespace {

// An empty location comes back empty, and decodePls then drops the item. "file:" locations go
// through QUrl, so percent escapes are decoded; absolute paths are only cleaned, so "/a/./b/../c"
// becomes "/a/c".
QString resolve(QString location, const QString& baseFolder) {
    location = location.trimmed();
    if (location.isEmpty() || entry::isStreamAddress(location))
        return location;
    if (location.startsWith(QLatin1StringView("file:"), Qt::CaseInsensitive))
        return QUrl(location).toLocalFile();
    if (QDir::isAbsolutePath(location))
        return QDir::cleanPath(location);
    // Playlists made on Windows separate folders with backslashes.
    location.replace(u'\\', u'/');
    // Backslashes become slashes only in relative paths: "..\songs\x.mp3" in /home/u/lists gives
    // "/home/u/songs/x.mp3".
    return QDir::cleanPath(QDir(baseFolder).absoluteFilePath(location));
}

// Non-numeric or negative lengths, such as "-1", give -1.
int parseSeconds(QStringView text) {
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    return ok && seconds >= 0 ? seconds : -1;
}

} // namespace

QList<Item> decodeM3u(const QByteArray& bytes, const QString& baseFolder) {
    QList<Item> items;
    Item next;
    for (const QString& line : playlistfile::decode(bytes)) {
        const QStringView text = QStringView(line).trimmed();
        // The length runs up to the first comma and the title is everything after it, so commas in
        // a title survive: "#EXTINF:215,Artist - Song, live" gives 215 and "Artist - Song, live".
        // Without a comma, the whole info is the length and the title is empty.
        if (text.startsWith(u"#EXTINF:", Qt::CaseInsensitive)) {
            const QStringView info = text.mid(8);
            const qsizetype comma = info.indexOf(u',');
            next.seconds = parseSeconds(comma < 0 ? info : info.left(comma));
            next.title = comma < 0 ? QString() : info.mid(comma + 1).trimmed().toString();
            continue;
        }
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        // The pending info goes to this location only and is then reset, so a location without its
        // own #EXTINF gets -1 and no title.
        next.location = resolve(text.toString(), baseFolder);
        items.append(next);
        next = Item();
    }
    return items;
}

QList<Item> decodePls(const QByteArray& bytes, const QString& baseFolder) {
    std::map<int, Item> byNumber;
    for (const QString& line : playlistfile::decode(bytes)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QStringView key = QStringView(line).left(equals).trimmed();
        const QStringView value = QStringView(line).mid(equals + 1);
        // A key matches by prefix and its rest must be a number: "File12" fills item 12, while
        // "Title" alone or "NumberOfEntries" match nothing.
        for (const QStringView field :
             {QStringView(u"File"), QStringView(u"Title"), QStringView(u"Length")}) {
            if (!key.startsWith(field, Qt::CaseInsensitive))
                continue;
            bool ok = false;
            const int number = key.mid(field.size()).toInt(&ok);
            if (!ok)
                continue;
            // std::map keeps the items ordered by number, whatever order the keys come in; a
            // repeated key overwrites the earlier value.
            Item& item = byNumber[number];
            if (field == u"File")
                item.location = resolve(value.toString(), baseFolder);
            else if (field == u"Title")
                item.title = value.trimmed().toString();
            else
                item.seconds = parseSeconds(value);
        }
    }
    QList<Item> items;
    // Items that got a title or a length but no File entry are dropped.
    for (auto& [number, item] : byNumber)
        if (!item.location.isEmpty())
            items.append(std::move(item));
    return items;
}

QByteArray encodeM3u8(const QList<Item>& items) {
    QList<QString> lines = {QStringLiteral("#EXTM3U")};
    for (const Item& item : items) {
        if (item.location.contains(u'\n') || item.location.contains(u'\r'))
            continue; // no M3U line can name it
        // A line break inside a title would start a line of its own.
        QString title = item.title;
        title.replace(u'\r', u' ').replace(u'\n', u' ');
        // Every item gets an #EXTINF line, and an unknown length is written as -1.
        lines.append(QStringLiteral("#EXTINF:%1,%2").arg(item.seconds).arg(title));
        lines.append(item.location);
    }
    return playlistfile::encode(lines);
}

} // namespace qor::externalplaylist
