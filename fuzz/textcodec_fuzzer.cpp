// Text files in UTF-8, UTF-16 or Windows-1251, with or without a byte-order mark.
#include "app/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qor::DecodedText decoded = qor::decodeTextFile(bytes);
    // What is taken for text decodes without a byte the encoding has no character for (one
    // that spells the replacement character itself aside).
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && qor::isTextFile(bytes) && decoded.text.contains(QChar::ReplacementCharacter) &&
        !bytes.contains("\xEF\xBF\xBD"))
        __builtin_trap();
    (void)qor::decodeWindows1251(bytes);
    return 0;
}
