#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// Playlists of other players: M3U/M3U8 and PLS, read so that their tracks and stations can be
// added, and M3U8 written for them.
namespace qor::externalplaylist {

struct Item {
    QString location; // a local path (made absolute) or a stream address
    QString title;    // as the playlist gives it; empty when it gives none
    int seconds = -1; // -1 when unknown, as for streams
};

// #EXTINF lines give the next item's length and title; other lines starting with "#" are
// comments. Relative paths are taken from baseFolder, the playlist's own folder.
QList<Item> decodeM3u(const QByteArray& bytes, const QString& baseFolder);
// [playlist] with FileN, TitleN and LengthN, in the order of N.
QList<Item> decodePls(const QByteArray& bytes, const QString& baseFolder);
QByteArray encodeM3u8(const QList<Item>& items);

} // namespace qor::externalplaylist
