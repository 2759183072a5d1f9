#pragma once

#include "core/inidocument.h"
#include "core/texts.h"

#include <QImage>
#include <QString>

namespace qor {

// A language file as it is on disk now. Windows open it each time they need their texts
// (when shown, when a message is about to appear), so a change of language reaches them the
// next time without anything cached in between.
class LanguageFile {
public:
    // The current language: Language/Current of QOR.ini (default "Russian.lng").
    LanguageFile();
    explicit LanguageFile(const QString& path);

    // The file's text for the key, or the built-in default when the file, the section or the
    // key is missing.
    QString text(const TextKey& key) const;

    // The file name (without folder) that Language/Current names, and its path in the
    // Language folders, empty when there is no such file.
    static QString currentName();
    static QString currentPath();

private:
    IniDocument m_document;
};

// One text from the current language file; for a window that needs many, one LanguageFile.
QString uiText(const TextKey& key);

// Decided once at start-up and kept for the whole run: whether any language file exists, and
// whether the current one does. Without the latter the main window keeps its built-in texts.
struct LanguagePresence {
    bool languagesPresent = false;
    bool currentLanguagePresent = false;
};
LanguagePresence detectLanguages();
const LanguagePresence& languagePresence();
void setLanguagePresence(const LanguagePresence& presence);

// Qt's own buttons and dialogs in the language of the current language file (see
// applyQtTranslation); called once at start-up. Returns whether a translation is in use.
bool installQtTranslation();

// The AboutLang section that describes a language file to the language page.
struct LanguageInfo {
    QString language;
    QString author;
    QString version;
    QImage icon;
};
LanguageInfo readLanguageInfo(const QString& path);

// "424D..." hexadecimal text, two digits per byte; empty for an odd length or a non-digit.
QByteArray decodeHexBytes(QStringView hex);
// The picture shown for a language whose file has no usable flag.
QImage builtInLanguageIcon();

} // namespace qor
