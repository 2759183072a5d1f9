// The update server's version file comes from the network.
#include "options/versioninfo.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto info = qor::update::VersionInfo::parse(bytes);
    if (!info)
        return 0;
    // What the parser lets through stays inside the bounds the updater relies on.
    using qor::update::VersionInfo;
    if (info->build < 1 || info->build > VersionInfo::kMaxBuild || info->description.isEmpty() ||
        info->changes.size() > VersionInfo::kMaxChanges ||
        info->downloads.size() > VersionInfo::kMaxDownloads)
        std::abort();
    for (const VersionInfo::Download& download : info->downloads)
        if (download.size < 1 || download.size > VersionInfo::kMaxPackageBytes ||
            download.sha256.size() != 32 || download.url.isEmpty())
            std::abort();
    return 0;
}
