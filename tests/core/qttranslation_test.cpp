// Qt's own texts in the language of the player's language file.
#include "core/config.h"
#include "core/language.h"
#include "core/qttranslation.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qor;
using qor::test::TempHome;
using qor::test::writeFile;

namespace {

TEST(QtTranslation, LanguageOfALanguageFile) {
    TempHome home;
    struct Case {
        const char* file;
        const char* contents; // nullptr: no such file
        QLocale::Language expected;
    };
    const Case cases[] = {
        // The file's own description wins over its name.
        {"Mine.lng", "[AboutLang]\nLanguage=Русский\n", QLocale::Russian},
        {"Russian.lng", "[AboutLang]\nLanguage=Français\n", QLocale::French},
        {"Deutsch.lng", "[aboutlang]\nlanguage= english \n", QLocale::English},
        // Without one, or with one that names no language, the file's name.
        {"Ukrainian.lng", "[Main]\nPlay=x\n", QLocale::Ukrainian},
        {"russian.lng", "[AboutLang]\nLanguage=Unknown\n", QLocale::Russian},
        {"Deutsch.lng", nullptr, QLocale::German},
        {"ru.lng", nullptr, QLocale::Russian},
        {"Klingon.lng", "[AboutLang]\nLanguage=tlhIngan Hol\n", QLocale::C},
        {"Nothing.lng", nullptr, QLocale::C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.contents ? c.contents : "(none)"));
        const QString path = home.file(QStringLiteral("Language/") + QLatin1StringView(c.file));
        QFile::remove(path);
        if (c.contents)
            writeFile(path, c.contents);
        EXPECT_EQ(languageFileLocale(path).language(), c.expected);
    }
}

QString withoutMnemonic(const QAbstractButton* button) {
    return button ? button->text().remove(u'&') : QStringLiteral("(no button)");
}

struct QtTexts {
    QString yes;
    QString cancel;
};

QtTexts qtTextsNow() {
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Yes | QMessageBox::No);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return {withoutMnemonic(box.button(QMessageBox::Yes)),
            withoutMnemonic(buttons.button(QDialogButtonBox::Cancel))};
}

TEST(QtTranslation, StandardButtonsSpeakTheCurrentLanguage) {
    TempHome home; // the shipped Russian.lng and English.lng are found behind it
    struct Step {
        const char* current;
        bool translated;
        const char* yes;
        const char* cancel;
    };
    const Step steps[] = {
        {"Russian.lng", true, "Да", "Отмена"},
        {"English.lng", true, "Yes", "Cancel"},
        // A language file that is not there: its name still tells the language.
        {"Deutsch.lng", true, "Ja", "Abbrechen"},
        {"Russian.lng", true, "Да", "Отмена"},
        {"Klingon.lng", false, "Yes", "Cancel"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.current);
        config().writeString(u"Language", u"Current", QString::fromLatin1(step.current));
        EXPECT_EQ(installQtTranslation(), step.translated);
        const QtTexts texts = qtTextsNow();
        EXPECT_EQ(texts.yes.toStdString(), step.yes);
        EXPECT_EQ(texts.cancel.toStdString(), step.cancel);
    }
    // The other tests see Qt's English.
    applyQtTranslation(QString());
    EXPECT_EQ(qtTextsNow().yes, "Yes");
}

} // namespace
