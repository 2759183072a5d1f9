// A skin package's options text.
#include "platform/skin/optionstext.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char16_t* key : {u"AUTHOR", u"VERSION", u"DESCRIPTION"})
        (void)qor::skin::optionsValue(text, u"GLOBALINFO", QStringView(key));
    return 0;
}
