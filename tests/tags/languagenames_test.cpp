// The lyrics page's languages: iso-codes' list, in the desktop's language (the tests run as on
// a Russian desktop), and the names and codes turned into each other.

#include "tags/languagenames.h"

#include <QCollator>
#include <QSet>
#include <gtest/gtest.h>

using namespace qor::tags;

namespace {

// Each case feeds a JSON text to the parser and compares the whole result list, order included.
TEST(ParseIso639Languages, TakesWellFormedEntriesOnly) {
    // Only three of the nine entries are expected back. A range code, a missing or empty name, an
    // upper-case or numeric code, and a non-object are all dropped, and German comes back under
    // its bibliographic code.
    const QByteArray good = R"({"639-2": [
        {"alpha_2": "ru", "alpha_3": "rus", "name": "Russian"},
        {"alpha_2": "de", "alpha_3": "deu", "bibliographic": "ger", "name": "German"},
        {"alpha_3": "qaa-qtz", "name": "Reserved for local use"},
        {"alpha_3": "xyz"},
        {"alpha_3": "RUS", "name": "Upper case"},
        {"alpha_3": "abc", "name": ""},
        {"alpha_3": 42, "name": "Not a code"},
        "not an object",
        {"alpha_3": "tlh", "name": "Klingon; tlhIngan-Hol"}
    ]})";
    const struct {
        const char* name;
        QByteArray json;
        QList<LanguageName> languages;
    } cases[] = {
        {"codes and names, the bibliographic code where there is one",
         good,
         {{"rus", "Russian"}, {"ger", "German"}, {"tlh", "Klingon; tlhIngan-Hol"}}},
        {"not JSON", "{\"639-2\": [", {}},
        {"no list", R"({"639-3": []})", {}},
        {"a list at the top", R"([{"alpha_3": "rus", "name": "Russian"}])", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseIso639Languages(c.json), c.languages);
    }
}

TEST(Iso639Languages, TheSystemListInTheDesktopsLanguageSorted) {
    const QList<LanguageName>& languages = iso639Languages();
    // Fewer than 400 entries means the system list was not found, and the test stops here.
    ASSERT_GT(languages.size(), 400) << "iso-codes is not installed";
    EXPECT_TRUE(languages.contains(LanguageName{"rus", "русский"}));
    EXPECT_TRUE(languages.contains(LanguageName{"ger", "немецкий"}));
    // Checking each neighbouring pair with the collator shows the whole list is in collation
    // order.
    QCollator collator;
    for (qsizetype i = 1; i < languages.size(); ++i)
        ASSERT_LE(collator.compare(languages[i - 1].name, languages[i].name), 0)
            << languages[i - 1].name.toStdString() << " / " << languages[i].name.toStdString();
}

// Each case checks both directions, name from code and code from name.
TEST(Iso639Languages, NamesAndCodesBothWays) {
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"rus", "русский"}, {"ger", "немецкий"}, {"eng", "английский"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(languageName(c.code), c.name);
        EXPECT_EQ(languageCode(c.name), c.code);
    }
    // The terminology code and any case read as the same language.
    EXPECT_EQ(languageName("deu"), "немецкий");
    EXPECT_EQ(languageName("RUS"), "русский");
    // What is not in the list passes unchanged.
    EXPECT_EQ(languageName("zzz"), "zzz");
    EXPECT_EQ(languageName(""), "");
    EXPECT_EQ(languageCode("Klingonisch"), "Klingonisch");
    // Every name the list offers gives its code back.
    QSet<QString> seen;
    QSet<QString> twice;
    // A name that occurs more than once goes into twice, because languageCode can give back only
    // one code for it. Only unique names are checked.
    for (const LanguageName& language : iso639Languages())
        (seen.contains(language.name) ? twice : seen).insert(language.name);
    for (const LanguageName& language : iso639Languages())
        if (!twice.contains(language.name)) {
            EXPECT_EQ(languageCode(language.name), language.code) << language.name.toStdString();
        }
}

} // namespace
