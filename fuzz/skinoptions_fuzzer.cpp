// A skin package's options text, and skin.ini as the engine reads it.
#include "skin/optionstext.h"
#include "skin/skindefinition.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    for (const char16_t* key : {u"AUTHOR", u"VERSION", u"DESCRIPTION"})
        (void)qor::skin::optionsValue(text, u"GLOBALINFO", QStringView(key));
    (void)qor::skin::parseSkinDefinition(bytes);
    return 0;
}
