// What stations send: header fields and stream titles; and the proxy text of the settings.
#include "sound/streamtags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)qor::streamtags::splitStreamTitle(bytes);
    (void)qor::streamtags::parseProxy(bytes);
    // Lines of "name: value" as header fields.
    qor::streamtags::Headers headers;
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        headers.append({line.left(colon), colon < 0 ? QByteArray() : line.mid(colon + 1)});
    }
    QList<qor::TagField> fields = qor::streamtags::fromHttpHeaders(headers);
    (void)qor::streamtags::protocolFlag(headers);
    qor::streamtags::setField(fields, qor::TagField::Icecast, bytes.left(8), bytes);
    return 0;
}
