/*
 * Checks optionsValue, which finds a key's value after a section line in skin options text.
 */
#include "skin/optionstext.h"

#include <gtest/gtest.h>

using namespace qor::skin;

namespace {

TEST(SkinOptionsText, ValuesOfGlobalInfo) {
    // The AUTHOR in [OTHER] comes before the section line, so it must not be found; the blank line
    // after the section line is passed over.
    const QString text = "[OTHER]\r\nAUTHOR=Not this one\r\n[GLOBALINFO]\r\n\r\n"
                         "AUTHOR=Dorvan\r\nVERSION = 7.25\r\nDESCRIPTION=Dark==and light=x\r\n"
                         "[MAIN]\r\nCOLOR=123\r\n";
    const struct {
        const char* key;
        QString value;
    } cases[] = {
        {"AUTHOR", "Dorvan"},    // the first after the section line
        {"VERSION", " 7.25"},    // the text after "=" as it stands
        {"DESCRIPTION", "Dark"}, // up to the next "="
        {"COLOR", "123"},        // the search runs past the next section
        {"author", ""},          // keys compare exactly
        {"MISSING", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(optionsValue(text, u"GLOBALINFO", QString::fromLatin1(c.key)), c.value) << c.key;
}

TEST(SkinOptionsText, SectionLineAndOddLines) {
    // The section line in the text must be in capitals and start its line, while the section name
    // passed in may be in any case.
    EXPECT_EQ(optionsValue(u"[GlobalInfo]\nAUTHOR=x\n", u"GLOBALINFO", u"AUTHOR"), "");
    EXPECT_EQ(optionsValue(u"[GLOBALINFO]\nAUTHOR=x\n", u"globalinfo", u"AUTHOR"), "x");
    EXPECT_EQ(optionsValue(u" [GLOBALINFO]\nAUTHOR=x\n", u"GLOBALINFO", u"AUTHOR"), "");
    EXPECT_EQ(optionsValue(u"[GLOBALINFO]\n==AUTHOR==x=y\n", u"GLOBALINFO", u"AUTHOR"), "x");
    // The first line holding the key ends the search, even when it has no "=".
    EXPECT_EQ(optionsValue(u"[GLOBALINFO]\nAUTHOR\nAUTHOR=second\n", u"GLOBALINFO", u"AUTHOR"), "");
    EXPECT_EQ(optionsValue(u"[GLOBALINFO]", u"GLOBALINFO", u"AUTHOR"), "");
    EXPECT_EQ(optionsValue(u"", u"GLOBALINFO", u"AUTHOR"), "");
}

} // namespace
