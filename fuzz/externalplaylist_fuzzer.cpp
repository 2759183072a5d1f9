// M3U and PLS playlists from other players.
#include "playlist/externalplaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qor::externalplaylist;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The M3U result is fed back into the encoder, so whatever the decoder lets through must also
    // encode.
    const QList<Item> m3u = decodeM3u(bytes, QStringLiteral("/base"));
    (void)decodePls(bytes, QStringLiteral("/base"));
    (void)encodeM3u8(m3u);
    return 0;
}
