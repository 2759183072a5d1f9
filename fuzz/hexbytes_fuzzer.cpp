// The flag picture of a language file: hexadecimal text, then a BMP image.
#include "core/language.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString hex =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray bytes = qor::decodeHexBytes(hex);
    (void)QImage::fromData(bytes, "BMP");
    return 0;
}
