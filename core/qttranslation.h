#pragma once

#include <QLocale>
#include <QString>

namespace qor {

// The language a language file is written in: the name its AboutLang section gives, in the
// language's own words or in English ("Русский", "English"), else the file's name without its
// extension ("Russian.lng"), else a language code ("ru.lng"). QLocale::c() when none names one.
QLocale languageFileLocale(const QString& path);

// Qt's own texts (the standard buttons, the file and input dialogs) follow the player's
// language file: this replaces the Qt translation in use by the one for the language of the
// file at path. The file need not exist: its name alone is enough. English, and a language Qt
// has no translation for, keep Qt's built-in English. Safe to call again at every change of
// language. Returns whether a translation is in use now.
bool applyQtTranslation(const QString& languageFile);

} // namespace qor
