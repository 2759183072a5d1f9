// A mimeapps.list as any program, or none, may have left it: each edit must leave every line
// it does not change as it was, and do what it says on the lines it does.
#include "platform/mimeapps.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray ours = "qor-player.desktop";
    const QList<QByteArray> types{"audio/ogg", "audio/x-vorbis+ogg"};
    using namespace qor::mimeapps;

    const QByteArray associated = associate(file, types, ours);
    for (const QByteArray& type : types)
        for (const char* section : {kDefaultApplications, kAddedAssociations})
            if (entries(associated, section, type).value(0) != ours)
                std::abort();
    if (associate(associated, types, ours) != associated)
        std::abort();

    const QByteArray released = release(associated, types, ours);
    for (const QByteArray& type : types)
        for (const char* section : {kDefaultApplications, kAddedAssociations})
            if (entries(released, section, type).contains(ours))
                std::abort();
    // A file that never named us is not touched.
    if (!file.contains(ours) && release(file, types, ours) != file)
        std::abort();
    return 0;
}
