// The index of the lists' recovery copy: found on disk after a crash, so anything may be in it.
#include "playlist/playlistrecovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    using qor::PlaylistRecovery;
    const auto index = PlaylistRecovery::parseIndex(bytes);
    if (!index)
        return 0;
    // Whatever is taken names only list files of the folder and captions that stay in Pls/,
    // and reads back the same.
    for (const PlaylistRecovery::Tab& tab : index->tabs)
        if (tab.file.contains(u'/') || !tab.file.endsWith(u".qorp") || tab.caption.contains(u'/'))
            __builtin_trap();
    const auto back = PlaylistRecovery::parseIndex(PlaylistRecovery::encodeIndex(*index));
    if (!back || back->active != index->active || back->tabs.size() != index->tabs.size())
        __builtin_trap();
    return 0;
}
