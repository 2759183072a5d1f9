/*
 * Checks IniDocument from bytes to values and back. Sections and keys are looked up without regard
 * to case, and the first matching section wins. An edit rewrites only the line it touches, keeping
 * comments, spacing, blank lines, line ends and the byte order mark. Names that would break the
 * file are refused, and line breaks in a value are flattened so that a value cannot add keys or
 * sections.
 */
#include "core/inidocument.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// The sample mixes a comment, a padded key, a blank line, keys with punctuation, a value holding
// '=', and a second section that differs from the first only in case.
const QByteArray kSample = "; kept as it is\n"
                           "[Playlist]\n"
                           "  Visible = 1  \n"
                           "Left=10\n"
                           "\n"
                           "[HotKeys]\n"
                           "Play/Pause=32\n"
                           "TimeShift+=39\n"
                           "AreYouSure?=yes\n"
                           "Fading effect=x=y\n"
                           "[playlist]\n"
                           "Visible=0\n";

} // namespace

TEST(IniDocument, LooksUpSectionsAndKeysWithoutCase) {
    const IniDocument doc = IniDocument::decode(kSample);
    struct Case {
        const char16_t* section;
        const char16_t* key;
        std::optional<QString> value;
    };
    // A line is split at its first '=', so "Fading effect=x=y" gives x=y. The comment line is no
    // key, and the HotKeys section has no Visible key.
    const Case cases[] = {
        {u"Playlist", u"Visible", QStringLiteral("1")}, // blanks trimmed, first section wins
        {u"PLAYLIST", u"left", QStringLiteral("10")},
        {u"hotkeys", u"play/pause", QStringLiteral("32")},
        {u"HotKeys", u"TimeShift+", QStringLiteral("39")},
        {u"HotKeys", u"AreYouSure?", QStringLiteral("yes")},
        {u"HotKeys", u"Fading effect", QStringLiteral("x=y")},
        {u"HotKeys", u"Visible", std::nullopt},
        {u"Nowhere", u"Visible", std::nullopt},
        {u"Playlist", u"; kept as it is", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc.value(c.section, c.key), c.value)
            << QString::fromUtf16(c.section).toStdString() << "/"
            << QString::fromUtf16(c.key).toStdString();
    }
    // Keys come in file order with their spelling as written, whatever case the lookup used.
    EXPECT_EQ(doc.keys(u"hotkeys"),
              QStringList({"Play/Pause", "TimeShift+", "AreYouSure?", "Fading effect"}));
    // Sections that differ only in case are both listed, in file order.
    EXPECT_EQ(doc.sections(), QStringList({"Playlist", "HotKeys", "playlist"}));
}

TEST(IniDocument, WritesKeepEverythingElse) {
    IniDocument doc = IniDocument::decode(kSample);
    // The key is found in the first Playlist section and the line takes the new spelling. A new
    // key goes after that section's last key, before its blank line, and a new section gets a
    // blank line before it.
    ASSERT_TRUE(doc.setValue(u"playlist", u"LEFT", u"20"));  // replaced in place
    ASSERT_TRUE(doc.setValue(u"Playlist", u"Top", u"5"));    // added to the section
    ASSERT_TRUE(doc.setValue(u"New Section", u"Key", u"v")); // a new section at the end
    EXPECT_EQ(doc.encode(), QByteArray("; kept as it is\n"
                                       "[Playlist]\n"
                                       "  Visible = 1  \n"
                                       "LEFT=20\n"
                                       "Top=5\n"
                                       "\n"
                                       "[HotKeys]\n"
                                       "Play/Pause=32\n"
                                       "TimeShift+=39\n"
                                       "AreYouSure?=yes\n"
                                       "Fading effect=x=y\n"
                                       "[playlist]\n"
                                       "Visible=0\n"
                                       "\n"
                                       "[New Section]\n"
                                       "Key=v\n"));
    // Removal matches without regard to case too, and leaves the other keys of the section in
    // place.
    doc.removeKey(u"HotKeys", u"timeshift+");
    doc.removeSection(u"NEW SECTION");
    EXPECT_FALSE(doc.value(u"HotKeys", u"TimeShift+"));
    EXPECT_FALSE(doc.hasSection(u"New Section"));
    EXPECT_EQ(doc.value(u"HotKeys", u"AreYouSure?"), QStringLiteral("yes"));
}

TEST(IniDocument, RefusesWhatWouldBreakTheFile) {
    // Refused are ']' in a section, an empty section or key, '=' or a line break in a key, and a
    // key starting with ';'. A refused write adds nothing, so the document still encodes to no
    // bytes.
    IniDocument doc;
    EXPECT_FALSE(doc.setValue(u"A]B", u"k", u"v"));
    EXPECT_FALSE(doc.setValue(u"", u"k", u"v"));
    EXPECT_FALSE(doc.setValue(u"S", u"k=1", u"v"));
    EXPECT_FALSE(doc.setValue(u"S", u"k\n[x]", u"v"));
    EXPECT_FALSE(doc.setValue(u"S", u"", u"v"));
    EXPECT_FALSE(doc.setValue(u"S", u";k", u"v"));
    EXPECT_TRUE(doc.encode().isEmpty());

    // A value is one line: a break in it must not smuggle in another key.
    ASSERT_TRUE(doc.setValue(u"Playlists", u"Pls1", u"Rock\r\n[QOR]\nStayOnTop=1"));
    // Each of '\r' and '\n' becomes a space: "\r\n" gives the two spaces after Rock, and no QOR
    // section appears.
    EXPECT_EQ(doc.value(u"Playlists", u"Pls1"), QStringLiteral("Rock  [QOR] StayOnTop=1"));
    EXPECT_FALSE(doc.hasSection(u"QOR"));
}

TEST(IniDocument, KeepsLineEndsAndByteOrderMark) {
    // The byte order mark and CRLF line ends survive a rewrite of one value.
    IniDocument crlf = IniDocument::decode("\xEF\xBB\xBF[A]\r\nk=1\r\n");
    EXPECT_EQ(crlf.value(u"A", u"k"), QStringLiteral("1"));
    crlf.setValue(u"A", u"k", u"2");
    EXPECT_EQ(crlf.encode(), QByteArray("\xEF\xBB\xBF[A]\r\nk=2\r\n"));

    // A Windows-1251 file is rewritten as UTF-8 with its texts intact.
    IniDocument cp1251 =
        IniDocument::decode("[Main]\nPlay=\xCF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC\n");
    cp1251.setValue(u"Main", u"Stop", u"x");
    // The old 8-bit text survives decoding, re-encoding as UTF-8 and decoding again.
    EXPECT_EQ(IniDocument::decode(cp1251.encode()).value(u"Main", u"Play"),
              QStringLiteral(u"Продолжить"));
}
