#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qor::tags {

// One language of ISO 639-2: its three-letter (bibliographic) code and its name.
struct LanguageName {
    QString code; // "rus"
    QString name; // "Russian", or the desktop's translation of it ("русский")

    friend bool operator==(const LanguageName&, const LanguageName&) = default;
};

// The languages of an iso-codes iso_639-2.json document, in its order, names untranslated;
// nothing for a document that does not parse. Entries without a three-letter code or a name
// are skipped.
QList<LanguageName> parseIso639Languages(const QByteArray& json);

// The system's ISO 639-2 list (iso-codes), with names in the desktop's language where iso-codes
// translates them, sorted by name; read once. Empty when iso-codes is not installed.
const QList<LanguageName>& iso639Languages();
// The name shown for a code, and the code for a shown name; the input unchanged when unknown.
QString languageName(const QString& code);
QString languageCode(const QString& name);

} // namespace qor::tags
