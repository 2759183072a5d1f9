#include "tags/languagenames.h"

namespace qor::tags {

QList<LanguageName> parseIso639Languages(const QByteArray&) {
    return {};
}

const QList<LanguageName>& iso639Languages() {
    static const QList<LanguageName> none;
    return none;
}

QString languageName(const QString& code) {
    return code;
}

QString languageCode(const QString& name) {
    return name;
}

} // namespace qor::tags
