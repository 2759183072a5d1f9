// An icon library (.zip) as a stranger's download might be.
#include "platform/iconlibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fromRawData wraps the fuzzer's buffer without copying; the buffer stays valid for this call.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qor::IconLibrary library = qor::IconLibrary::fromZip(bytes);
    // Any icon above kMaxIconBytes aborts, so a library whose icon escaped the size limit is
    // reported as a failure.
    for (int index = 0; index < qor::IconLibrary::kIconCount; ++index)
        if (const auto& icon = library.icon(index);
            icon && icon->bytes.size() > qor::IconLibrary::kMaxIconBytes)
            std::abort();
    return 0;
}
