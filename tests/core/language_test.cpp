/*
 * Checks the shipped language files against the program's text table, and the rules for finding
 * and reading the current language file. The first test decodes Russian.lng and English.lng from
 * the source tree and checks each TextKey both ways: the key appears once in the table, the
 * Russian file holds its built-in default, and the English file holds a non-empty text without
 * Cyrillic letters; keys found in the files must also be in the table. The remaining tests run in
 * a TempHome and select a language by writing Language/Current through config(). They then check
 * that uiText, detectLanguages and readLanguageInfo fall back to the built-in texts and icon when
 * a file or an entry is missing or unusable.
 */
#include "core/config.h"
#include "core/inidocument.h"
#include "core/language.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace qor;
using qor::test::readFile;
using qor::test::TempHome;
using qor::test::writeFile;

namespace {

// The path is fixed at build time from QOR_SOURCE_DIR, so the test reads the files in the source
// tree rather than any installed copy.
IniDocument shippedLanguage(const char* name) {
    return IniDocument::decode(
        readFile(QStringLiteral(QOR_SOURCE_DIR "/resources/Language/") + QLatin1StringView(name)));
}

// The section is stored as Latin-1 bytes, while the key and the default text are read as UTF-8
// below.
QString sectionOf(const TextKey& key) {
    return QString::fromLatin1(key.section);
}

} // namespace

TEST(LanguageFiles, ShippedFilesHoldEveryText) {
    const IniDocument russian = shippedLanguage("Russian.lng");
    const IniDocument english = shippedLanguage("English.lng");
    QSet<QString> seen;
    for (const TextKey& key : texts::all()) {
        const QString name = sectionOf(key) + u'/' + QString::fromUtf8(key.key);
        // Names are compared lower-cased because lookups ignore case, so two entries differing
        // only in case would collide.
        EXPECT_FALSE(seen.contains(name.toLower())) << "listed twice: " << name.toStdString();
        seen.insert(name.toLower());
        // The Russian file must match the built-in default exactly, which keeps the two from
        // drifting apart.
        EXPECT_EQ(russian.value(sectionOf(key), QString::fromUtf8(key.key)),
                  QString::fromUtf8(key.defaultText))
            << name.toStdString();
        const auto translated = english.value(sectionOf(key), QString::fromUtf8(key.key));
        ASSERT_TRUE(translated) << name.toStdString();
        EXPECT_FALSE(translated->isEmpty()) << name.toStdString();
        // The range А-я plus Ё and ё covers the Russian letters; any of them left in an English
        // text marks an untranslated entry.
        EXPECT_FALSE(translated->contains(QRegularExpression(QStringLiteral(u"[А-яЁё]"))))
            << name.toStdString();
    }
    // Nothing in the files that the program never reads.
    for (const IniDocument* file : {&russian, &english}) {
        for (const QString& section : file->sections()) {
            // AboutLang holds the file's own description, which readLanguageInfo reads. None of
            // its keys come from the text table, so they are not in seen.
            if (section == u"AboutLang") {
                continue;
            }
            for (const QString& key : file->keys(section)) {
                EXPECT_TRUE(seen.contains((section + u'/' + key).toLower()))
                    << "unused: " << (section + u'/' + key).toStdString();
            }
        }
    }
    for (const char* name : {"Russian.lng", "English.lng"}) {
        const QImage flag = readLanguageInfo(QStringLiteral(QOR_SOURCE_DIR "/resources/Language/") +
                                             QLatin1StringView(name))
                                .icon;
        // Each shipped flag must decode to a 16×13 image that differs from the built-in icon,
        // which readLanguageInfo returns when a file's icon is missing or unreadable.
        EXPECT_EQ(flag.size(), QSize(16, 13)) << name;
        EXPECT_NE(flag, builtInLanguageIcon()) << name;
    }
}

TEST(LanguageFiles, LookupFallsBackToTheBuiltInText) {
    TempHome home;
    const TextKey& play = texts::Main::Play;
    const TextKey& playlistPlay = texts::Playlist::Play;

    // No language file at all.
    EXPECT_EQ(uiText(play), QStringLiteral(u"Продолжить"));
    EXPECT_EQ(uiText(playlistPlay), QStringLiteral(u"Проиграть"));

    // Only Main/Play is given, so Playlist/Play and Main/Stop must keep their built-in texts.
    writeFile(home.file("Language/Test.lng"), "[main]\nPLAY=Resume\n[Playlist]\nOther=x\n");
    // Names match without case, as they did on Windows, the file name too.
    config().writeString(u"Language", u"Current", u"test.LNG");
    EXPECT_EQ(uiText(play), QStringLiteral("Resume"));
    EXPECT_EQ(uiText(playlistPlay), QStringLiteral(u"Проиграть"));
    EXPECT_EQ(uiText(texts::Main::Stop), QStringLiteral(u"Остановить"));

    // Read afresh on every use: an edit shows at once.
    writeFile(home.file("Language/Test.lng"), "[Main]\nPlay=Weiter\n");
    EXPECT_EQ(LanguageFile().text(play), QStringLiteral("Weiter"));

    // A file from the Windows setup, in Windows-1251.
    writeFile(home.file("Language/Test.lng"), "[Main]\nPlay=\xCF\xF3\xF1\xEA\n");
    // These bytes are not valid UTF-8; the expected text shows the file is then read as
    // Windows-1251.
    EXPECT_EQ(uiText(play), QStringLiteral(u"Пуск"));

    // A name that points outside the Language folders is no language file.
    config().writeString(u"Language", u"Current", u"../QOR.ini");
    // An empty currentPath means no file is consulted, so uiText falls back to the built-in text.
    EXPECT_TRUE(LanguageFile::currentPath().isEmpty());
    EXPECT_EQ(uiText(play), QStringLiteral(u"Продолжить"));
}

TEST(LanguageFiles, PresenceFlags) {
    TempHome home;
    // The shipped files of the build tree are found behind the home folder.
    LanguagePresence found = detectLanguages();
    EXPECT_TRUE(found.languagesPresent);
    EXPECT_TRUE(found.currentLanguagePresent); // Russian.lng by default

    config().writeString(u"Language", u"Current", u"Klingon.lng");
    found = detectLanguages();
    EXPECT_TRUE(found.languagesPresent);
    // Other .lng files still exist, so only the flag for the current file turns false.
    EXPECT_FALSE(found.currentLanguagePresent);

    writeFile(home.file("Language/Klingon.lng"), "[Main]\n");
    // A file holding nothing but an empty section already counts as present.
    EXPECT_TRUE(detectLanguages().currentLanguagePresent);
}

TEST(LanguageFiles, PresenceFlagsWithoutAnyLanguageFile) {
    TempHome home(TempHome::ShippedData::None);
    // Only .lng files count: a file with another extension is ignored even when its contents are
    // valid.
    writeFile(home.file("Language/notes.txt"), "[Main]\nPlay=x\n");
    const LanguagePresence none = detectLanguages();
    EXPECT_FALSE(none.languagesPresent);
    EXPECT_FALSE(none.currentLanguagePresent);
    EXPECT_EQ(uiText(texts::Main::Play), QStringLiteral(u"Продолжить"));

    // Any spelling of the extension counts, as it did on Windows.
    writeFile(home.file("Language/Russian.LNG"), "[Main]\nPlay=x\n");
    const LanguagePresence found = detectLanguages();
    EXPECT_TRUE(found.languagesPresent);
    // With no Current setting the default Russian.lng is wanted, and Russian.LNG matches it
    // despite the case.
    EXPECT_TRUE(found.currentLanguagePresent);
}

TEST(LanguageFiles, AboutLangDescribesTheFile) {
    TempHome home;
    writeFile(home.file("Language/Bare.lng"), "[Main]\nPlay=x\n");
    const LanguageInfo bare = readLanguageInfo(home.file("Language/Bare.lng"));
    // A file without an AboutLang section reads as Unknown for every field and gets the built-in
    // 16×13 icon.
    EXPECT_EQ(bare.language, QStringLiteral("Unknown"));
    EXPECT_EQ(bare.author, QStringLiteral("Unknown"));
    EXPECT_EQ(bare.version, QStringLiteral("Unknown"));
    EXPECT_EQ(bare.icon, builtInLanguageIcon());
    EXPECT_EQ(bare.icon.size(), QSize(16, 13));

    // None of these Icon values yields a usable BMP, so each must give the built-in icon. An empty
    // Language= also reads as Unknown, while the non-empty Author is kept.
    const struct {
        const char* icon;
        bool builtIn;
    } icons[] = {
        {"424D", true},     // a BMP header cut short
        {"XYZ0", true},     // not hexadecimal
        {"424", true},      // odd length
        {"89504E47", true}, // not a BMP
    };
    for (const auto& c : icons) {
        writeFile(home.file("Language/Odd.lng"),
                  QByteArray("[AboutLang]\nLanguage=\nAuthor=A\nIcon=") + c.icon + "\n");
        const LanguageInfo odd = readLanguageInfo(home.file("Language/Odd.lng"));
        EXPECT_EQ(odd.language, QStringLiteral("Unknown")) << c.icon;
        EXPECT_EQ(odd.author, QStringLiteral("A")) << c.icon;
        EXPECT_EQ(odd.icon == builtInLanguageIcon(), c.builtIn) << c.icon;
    }
}

TEST(LanguageFiles, HexDecoding) {
    // Hex digits are accepted in either case.
    EXPECT_EQ(decodeHexBytes(u"424D00ff"), QByteArray("BM\x00\xFF", 4));
    EXPECT_EQ(decodeHexBytes(u""), QByteArray());
    // Odd length, a non-hex digit or an embedded space each give an empty result, not the bytes
    // decoded so far.
    EXPECT_EQ(decodeHexBytes(u"4"), QByteArray());
    EXPECT_EQ(decodeHexBytes(u"4G"), QByteArray());
    EXPECT_EQ(decodeHexBytes(u"4 4D"), QByteArray());
}
