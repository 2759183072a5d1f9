/*
 * Loads the ISO 639-2 table from the iso-codes JSON file once, translating names through gettext
 * and sorting them by collation, and answers code-to-name and name-to-code lookups from it. parse
 * reads the JSON both for that catalogue and for parseIso639Languages, which neither translates
 * nor sorts. The catalogue lives in a function-local static built on first use and shared by all
 * later calls. A file that cannot be opened leaves it empty, and the lookups then return their
 * input.
 */
#include "tags/languagenames.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <libintl.h>

namespace qor::tags {

namespace {

constexpr char kDomain[] = "iso_639-2";

// Exactly three lower-case ASCII letters: "Ger" and "de" are rejected.
bool isCode(const QString& code) {
    return code.size() == 3 &&
           std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

struct Language {
    LanguageName shown;
    QString terminologyCode; // "deu" where the bibliographic code is "ger"
};

QList<Language> parse(const QByteArray& json) {
    QList<Language> languages;
    const QJsonArray entries = QJsonDocument::fromJson(json).object().value(u"639-2").toArray();
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        const QString alpha3 = object.value(u"alpha_3").toString();
        const QString bibliographic = object.value(u"bibliographic").toString();
        const QString name = object.value(u"name").toString();
        // Tags name languages by the bibliographic code where the two differ.
        const QString code = isCode(bibliographic) ? bibliographic : alpha3;
        if (!isCode(code) || name.trimmed().isEmpty())
            continue;
        languages.append({{code, name}, isCode(alpha3) ? alpha3 : code});
    }
    return languages;
}

// iso-codes translates the English names in its own gettext domain.
QString translated(const QString& name) {
    // The static initialiser binds the domain once, on the first call, before any lookup.
    static const bool bound = [] {
        bindtextdomain(kDomain, "/usr/share/locale");
        bind_textdomain_codeset(kDomain, "UTF-8");
        return true;
    }();
    Q_UNUSED(bound);
    const QByteArray english = name.toUtf8();
    // When the domain has no translation, dgettext returns the English text given, so the
    // untranslated name is shown.
    return QString::fromUtf8(dgettext(kDomain, english.constData()));
}

struct Catalogue {
    QList<LanguageName> sorted;
    QHash<QString, QString> nameOfCode; // both codes of a language, lower case
    QHash<QString, QString> codeOfName;
};

const Catalogue& catalogue() {
    static const Catalogue result = [] {
        Catalogue made;
        QFile file(QStringLiteral("/usr/share/iso-codes/json/iso_639-2.json"));
        if (!file.open(QIODevice::ReadOnly))
            return made;
        for (Language& language : parse(file.readAll())) {
            language.shown.name = translated(language.shown.name);
            made.nameOfCode.insert(language.shown.code, language.shown.name);
            // Both codes lead to the name; for a language whose two codes are equal, the second
            // insert just repeats the first.
            made.nameOfCode.insert(language.terminologyCode, language.shown.name);
            // When several entries share a translated name, the first in file order keeps it.
            if (!made.codeOfName.contains(language.shown.name))
                made.codeOfName.insert(language.shown.name, language.shown.code);
            made.sorted.append(language.shown);
        }
        QCollator collator;
        // Stable sorting keeps file order among names the collator finds equal. The collator
        // follows the default locale.
        std::stable_sort(made.sorted.begin(), made.sorted.end(),
                         [&](const LanguageName& a, const LanguageName& b) {
                             return collator.compare(a.name, b.name) < 0;
                         });
        return made;
    }();
    return result;
}

} // namespace

QList<LanguageName> parseIso639Languages(const QByteArray& json) {
    QList<LanguageName> names;
    for (const Language& language : parse(json))
        names.append(language.shown);
    return names;
}

const QList<LanguageName>& iso639Languages() {
    return catalogue().sorted;
}

QString languageName(const QString& code) {
    // The code is lower-cased before lookup, but an unknown code comes back unchanged, in its
    // original case.
    return catalogue().nameOfCode.value(code.toLower(), code);
}

QString languageCode(const QString& name) {
    // Names match exactly, case included; an unknown name comes back as it was given.
    return catalogue().codeOfName.value(name, name);
}

} // namespace qor::tags
