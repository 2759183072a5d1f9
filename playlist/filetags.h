#pragma once

#include <QString>
#include <optional>

namespace qor {

// What a track's file tells about it, as the entry fields store it: empty texts for what is
// unknown, the time "00:00" when no reader gave one.
struct FileTags {
    QString artist;
    QString title;
    QString time = QStringLiteral("00:00");
    QString bit;
    QString samp;
    QString chan;
};

// Reads a file's tags and audio header, by its extension in any case: MP3 (ID3v2 title and
// first artist, ID3v1 where those are empty, 8-bit texts as Windows-1251), WMA and WAV. Other
// files are not read. Nothing when a file of a read kind cannot be opened. Safe to call on any
// thread.
std::optional<FileTags> readFileTags(const QString& path);

// The playlist entry of a file: path|artist|title|time|bit|samp|chan. A file that does not
// exist or cannot be read gives its path and six empty fields.
QString ReadTags_Open(const QString& fileName);

// The entry of a network stream from an address typed by the user and an optional station
// name; "http://" goes in front of an address without a scheme ("https://x" stays as it is).
// Both are made fit for their fields first. Nothing is read from the network.
QString streamEntry(const QString& address, const QString& stationName);

} // namespace qor
