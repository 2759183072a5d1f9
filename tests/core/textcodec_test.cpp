/*
 * Checks how decodeTextFile picks an encoding, that isTextFile rejects random bytes, and the
 * Windows-1251 encoder and decoder. decodeTextFile returns the text and whether a UTF-8 byte order
 * mark was present. The cases show that valid UTF-8 is read as UTF-8, other bytes as Windows-1251,
 * and bytes starting FF FE as UTF-16LE.
 */
#include "core/textcodec.h"

#include <gtest/gtest.h>
#include <random>

using namespace qor;

TEST(TextCodec, PicksTheEncodingFromTheBytes) {
    const QString russian = QStringLiteral(u"Плейлист");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        bool bom;
    };
    // The UTF-16LE case expects hadUtf8Bom to be false, because that flag reports only the UTF-8
    // mark.
    const Case cases[] = {
        {"plain ASCII", "Pls1=Default", QStringLiteral("Pls1=Default"), false},
        {"UTF-8", russian.toUtf8(), russian, false},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + russian.toUtf8(), russian, true},
        // "Плейлист" in Windows-1251 is not valid UTF-8.
        {"Windows-1251", "\xCF\xEB\xE5\xE9\xEB\xE8\xF1\xF2", russian, false},
        {"Windows-1251 specials", "\xA8\xB8\xB9\x88", QStringLiteral(u"Ёё№€"), false},
        {"UTF-16LE with mark", QByteArray("\xFF\xFE\x1F\x04\x3B\x04", 6), QStringLiteral(u"Пл"),
         false},
        {"empty", QByteArray(), QString(), false},
    };
    for (const Case& c : cases) {
        const DecodedText decoded = decodeTextFile(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.name;
        EXPECT_EQ(decoded.hadUtf8Bom, c.bom) << c.name;
    }
}

TEST(TextCodec, RandomBytesAreNotText) {
    // Even without a single NUL, bytes at random are not taken for a playlist's text, in any
    // of the encodings.
    std::mt19937 random(7);
    for (int sample = 0; sample < 300; ++sample) {
        QByteArray bytes(std::uniform_int_distribution<int>(256, 4096)(random), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(std::uniform_int_distribution<int>(1, 255)(random));
        if (sample % 3 == 1)
            bytes.prepend("\xEF\xBB\xBF");
        else if (sample % 3 == 2)
            bytes.prepend("\xFF\xFE");
        SCOPED_TRACE(sample);
        EXPECT_FALSE(isTextFile(bytes));
    }
}

TEST(TextCodec, EncodesWindows1251) {
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
    };
    // A character missing from the code page becomes one question mark, and a surrogate pair
    // counts as one character.
    const Case cases[] = {
        {"ASCII", QStringLiteral("Artist - Title 3:45"), "Artist - Title 3:45"},
        {"Russian", QStringLiteral(u"Плейлист"), "\xCF\xEB\xE5\xE9\xEB\xE8\xF1\xF2"},
        {"specials", QStringLiteral(u"Ёё№€–"), "\xA8\xB8\xB9\x88\x96"},
        {"not in the code page", QStringLiteral(u"日本ü"), "???"},
        {"outside the BMP is one character", QStringLiteral(u"a😀b"), "a?b"},
        {"replacement character", QStringLiteral(u"\uFFFD"), "?"},
        {"empty", QString(), QByteArray()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeWindows1251(c.text).toHex(' '), c.bytes.toHex(' ')) << c.name;
}

TEST(TextCodec, Windows1251BytesComeBackWhole) {
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) // the one byte without a character
            continue;
        const QByteArray byte(1, char(b));
        // Decoding and then re-encoding each of the 255 other bytes must give the byte back
        // unchanged.
        EXPECT_EQ(encodeWindows1251(decodeWindows1251(byte)), byte) << b;
    }
}
