/*
 * Checks the bytes that go to a QORX device and the reading of what it sends back. The identify
 * frame is checked byte for byte. Text frames are Windows-1251 text followed by two bytes, the
 * first of which depends on the font. The device's answer is gathered from pieces up to a slash,
 * with a length cap. Its stored form is hexadecimal text that can be turned back into a string.
 */
#include "platform/qorxframe.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(QorxFrame, IdentifyFrameByteForByte) {
    // Comparing hex with spaces makes a failure show which byte differs.
    EXPECT_EQ(qorxIdentifyFrame().toHex(' '),
              "51 4f 52 20 42 65 74 61 20 42 75 69 6c 64 20 37 34 35 9b 5c");
}

// Only font 1 changes the tail; 0, 2 and -1 all give the same one. Each character Windows-1251
// lacks becomes one '?', and a backslash becomes a slash.
TEST(QorxFrame, TextFrames) {
    struct Case {
        const char* name;
        QString text;
        int font;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"regular", QStringLiteral("Artist - Title"), 0, "Artist - Title\x80\x5C"},
        {"bold", QStringLiteral("Artist - Title"), 1, "Artist - Title\x96\x5C"},
        {"any other font is regular", QStringLiteral("A"), 2, "A\x80\x5C"},
        {"negative font is regular", QStringLiteral("A"), -1, "A\x80\x5C"},
        // The en dash is 0x96 and the Ђ 0x80 in Windows-1251: inside the text they are text.
        {"Windows-1251", QStringLiteral(u"Кино – Ђ"), 0, "\xCA\xE8\xED\xEE \x96 \x80\x80\x5C"},
        {"no such character", QStringLiteral(u"日本"), 0, "??\x80\x5C"},
        {"a backslash does not end the frame early", QStringLiteral(u"AC\\DC"), 1, "AC/DC\x96\x5C"},
        {"empty", QString(), 0, "\x80\x5C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qorxTextFrame(c.text, c.font).toHex(' '), c.bytes.toHex(' ')) << c.name;
}

// Feeding stops collecting at the first slash and ignores the rest. Without a slash, 400 bytes
// exceed kMaxLength and the bytes are cut to the cap. Exactly kMaxLength bytes followed by a slash
// is still Complete, so the cap counts only the text before the slash.
TEST(QorxFrame, AnswerIsTheTextBeforeTheSlash) {
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        QorxAnswer::State state;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"one piece", {"ABC/"}, QorxAnswer::State::Complete, "ABC"},
        {"slow pieces", {"A", "BC", "/"}, QorxAnswer::State::Complete, "ABC"},
        {"bytes after the slash", {"AB", "C/DE", "FG/"}, QorxAnswer::State::Complete, "ABC"},
        {"empty answer", {"/"}, QorxAnswer::State::Complete, ""},
        {"no end yet", {"AB", "C"}, QorxAnswer::State::Waiting, "ABC"},
        {"talks on without an end",
         {QByteArray(200, 'x'), QByteArray(200, 'x')},
         QorxAnswer::State::Overflow,
         QByteArray(QorxAnswer::kMaxLength, 'x')},
        {"longest answer",
         {QByteArray(QorxAnswer::kMaxLength, 'x') + '/'},
         QorxAnswer::State::Complete,
         QByteArray(QorxAnswer::kMaxLength, 'x')},
    };
    for (const Case& c : cases) {
        QorxAnswer answer;
        for (const QByteArray& piece : c.pieces)
            answer.feed(piece);
        EXPECT_EQ(answer.state(), c.state) << c.name;
        EXPECT_EQ(answer.bytes(), c.bytes) << c.name;
    }
}

TEST(QorxFrame, InfoAsHexadecimalText) {
    // Output is uppercase hex. Reading back accepts lowercase and decodes the bytes as
    // Windows-1251. An odd length, a non-hex digit or an empty string gives an empty string.
    EXPECT_EQ(qorxInfoFromBytes("ABC"), "414243");
    EXPECT_EQ(qorxInfoFromBytes("\xCA\xE8\xED\xEE z"), "CAE8EDEE207A");
    EXPECT_EQ(qorxInfoText(u"414243"), "ABC");
    EXPECT_EQ(qorxInfoText(u"CAE8EDEE207a"), QStringLiteral(u"Кино z"));
    for (const QString& broken : {QStringLiteral("4142X3"), QStringLiteral("41424"), QString()})
        EXPECT_EQ(qorxInfoText(broken), QString()) << broken.toStdString();
}
