// Text files in UTF-8, UTF-16 or Windows-1251, with or without a byte-order mark.
#include "core/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)qor::decodeTextFile(bytes);
    (void)qor::isTextFile(bytes);
    (void)qor::decodeWindows1251(bytes);
    return 0;
}
