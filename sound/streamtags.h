#pragma once

#include "sound/soundstream.h"

#include <QByteArray>
#include <QList>
#include <utility>

namespace qor::streamtags {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// The station's own header fields (icy-*, ice-*), as tag fields of the protocol they show:
// Icecast when the server or a field says so, SHOUTcast otherwise.
QList<TagField> fromHttpHeaders(const Headers& headers);
unsigned protocolFlag(const Headers& headers);

// A SHOUTcast/Icecast StreamTitle is "Artist - Title"; without the separator it is all title.
struct ArtistTitle {
    QByteArray artist;
    QByteArray title;
};
ArtistTitle splitStreamTitle(const QByteArray& streamTitle);

// The proxy as the settings write it, "[user:password@]host:port". The password may hold ":"
// and "@": the address follows the last "@", the user ends at the first ":".
struct Proxy {
    QByteArray address;
    QByteArray user;
    QByteArray password;
};
Proxy parseProxy(const QByteArray& text);

// Sets the field of that name (adding it at the end when new). True when its value changed.
bool setField(QList<TagField>& fields, int type, const QByteArray& name, const QByteArray& value);

} // namespace qor::streamtags
