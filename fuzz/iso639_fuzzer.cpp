// The language list is read from a file of the system's iso-codes package.
#include "tags/languagenames.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Every language let through has a three-letter code and a name the list can show.
    for (const qor::tags::LanguageName& language : qor::tags::parseIso639Languages(bytes)) {
        if (language.code.size() != 3 || language.name.trimmed().isEmpty())
            std::abort();
        for (const QChar c : language.code)
            if (c < u'a' || c > u'z')
                std::abort();
    }
    return 0;
}
