// Playlist files in any of the encodings they come in.
#include "playlist/playlistfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    using namespace qor::playlistfile;
    // Saving replaces what UTF-8 cannot hold (lone surrogates); after that, what is saved
    // loads back the same.
    const QList<QString> saved = decode(encode(decode(bytes)));
    if (decode(encode(saved)) != saved)
        __builtin_trap();
    return 0;
}
