/*
 * Helpers for network stream metadata. They tell the server protocol from HTTP headers, turn the
 * station's headers into tag fields, split a StreamTitle into artist and title, parse the proxy
 * setting and update one field in a tag list.
 */
#include "sound/streamtags.h"

namespace qor::streamtags {

namespace {

bool isStationField(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return lower.startsWith("icy-") || lower.startsWith("ice-");
}

} // namespace

// All Icecast checks run over every header before any SHOUTcast check, so headers that hold both
// icy- and ice- fields count as Icecast. Header names match in any case, but the server value must
// hold "Icecast" exactly.
unsigned protocolFlag(const Headers& headers) {
    for (const auto& [name, value] : headers) {
        const QByteArray lower = name.toLower();
        if ((lower == "server" && value.contains("Icecast")) || lower.startsWith("ice-"))
            return NetStatus::kIcecast;
    }
    for (const auto& [name, value] : headers)
        if (name.toLower().startsWith("icy-"))
            return NetStatus::kShoutcast;
    return NetStatus::kHttp;
}

// Names are stored lower-cased, so "Icy-Name" and "icy-name" share one field and the later
// header's value wins.
QList<TagField> fromHttpHeaders(const Headers& headers) {
    const int type =
        protocolFlag(headers) == NetStatus::kIcecast ? TagField::Icecast : TagField::SHOUTcast;
    QList<TagField> fields;
    for (const auto& [name, value] : headers)
        if (isStationField(name))
            setField(fields, type, name.toLower(), value);
    return fields;
}

ArtistTitle splitStreamTitle(const QByteArray& streamTitle) {
    // Only the first separator splits: "A - B - C" gives artist "A" and title "B - C".
    const qsizetype separator = streamTitle.indexOf(" - ");
    if (separator < 0)
        return {{}, streamTitle.trimmed()};
    return {streamTitle.left(separator).trimmed(), streamTitle.mid(separator + 3).trimmed()};
}

Proxy parseProxy(const QByteArray& text) {
    // "u:p@ss@host:80" splits at the last "@" into address "host:80", then at the first ":" into
    // user "u" and password "p@ss".
    const qsizetype at = text.lastIndexOf('@');
    if (at < 0)
        return {text, {}, {}};
    const QByteArray login = text.left(at);
    const qsizetype colon = login.indexOf(':');
    if (colon < 0)
        return {text.mid(at + 1), login, {}};
    return {text.mid(at + 1), login.left(colon), login.mid(colon + 1)};
}

// Fields match by exact name. A new type with the same value still counts as a change.
bool setField(QList<TagField>& fields, int type, const QByteArray& name, const QByteArray& value) {
    for (TagField& field : fields) {
        if (field.name == name) {
            if (field.value == value && field.type == type)
                return false;
            field.type = type;
            field.value = value;
            return true;
        }
    }
    fields.append({type, name, value});
    return true;
}

} // namespace qor::streamtags
