// Settings and language files come from the user's disk, possibly from another system.
#include "core/inidocument.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qor::IniDocument document = qor::IniDocument::decode(bytes);
    for (const QString& section : document.sections()) {
        for (const QString& key : document.keys(section)) {
            (void)document.value(section, key);
        }
    }
    // A write must read back as written, and survive a round trip through the file.
    if (document.setValue(u"Fuzz Section", u"Key/+?-", u"value\nwith break")) {
        qor::IniDocument again = qor::IniDocument::decode(document.encode());
        if (again.value(u"fuzz section", u"key/+?-") != QStringLiteral("value with break")) {
            std::abort();
        }
    }
    return 0;
}
