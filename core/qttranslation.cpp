/*
 * Finds the language a language file is written in and installs Qt's own qtbase translation for
 * it. languageFileLocale tries the file's AboutLang name and then its base name through
 * languageNamed, which matches English or native language names and then short codes.
 * applyQtTranslation keeps the translator it installed in one static QPointer and removes it
 * before each new attempt.
 */
#include "core/qttranslation.h"

#include "core/inidocument.h"
#include "core/inifile.h"
#include "core/language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace qor {

namespace {

QLocale::Language languageNamed(const QString& name) {
    if (name.isEmpty())
        return QLocale::AnyLanguage;
    const auto same = [&name](const QString& other) {
        return !other.isEmpty() && name.compare(other, Qt::CaseInsensitive) == 0;
    };
    for (int i = QLocale::C + 1; i <= QLocale::LastLanguage; ++i) {
        const auto language = QLocale::Language(i);
        if (same(QLocale::languageToString(language)))
            return language;
        // QLocale(language) can come back as another language when Qt has no data for it. Only a
        // locale that kept the language has a native name worth comparing.
        const QLocale locale(language);
        if (locale.language() == language && same(locale.nativeLanguageName()))
            return language;
    }
    // Two- and three-letter codes only: a longer word that is no language's name is not a code.
    if (name.size() <= 3)
        return QLocale::codeToLanguage(name.toLower());
    return QLocale::AnyLanguage;
}

// The translator in use, owned by the application; null while Qt speaks its own English.
QPointer<QTranslator>& installed() {
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

QLocale languageFileLocale(const QString& path) {
    if (path.isEmpty())
        return QLocale::c();
    const QString named =
        IniFile(path).load().value(u"AboutLang", u"Language").value_or(QString()).trimmed();
    for (const QString& name : {named, QFileInfo(path).completeBaseName().trimmed()}) {
        const QLocale::Language language = languageNamed(name);
        // A name that matches nothing (AnyLanguage) or names C moves on to the next try.
        // "Russian.lng" with no AboutLang name resolves through its base name "Russian".
        if (language != QLocale::AnyLanguage && language != QLocale::C)
            return QLocale(language);
    }
    return QLocale::c();
}

bool applyQtTranslation(const QString& languageFile) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    // The old translator is removed first, so a failed lookup or load below leaves Qt's English
    // rather than the old language.
    if (QTranslator* previous = installed()) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }
    const QLocale locale = languageFileLocale(languageFile);
    if (locale.language() == QLocale::C)
        return false;
    // The translator is parented to the application, and the QPointer in installed() turns null if
    // the application deletes it.
    auto* translator = new QTranslator(application);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}

bool installQtTranslation() {
    const QString path = LanguageFile::currentPath();
    return applyQtTranslation(path.isEmpty() ? LanguageFile::currentName() : path);
}

} // namespace qor
