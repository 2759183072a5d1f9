#include "core/textcodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace qor {

namespace {

// Upper half of Windows-1251; 0x98 is unassigned and maps to U+FFFD.
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

bool hasUtf16Mark(QByteArrayView bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

constexpr bool isTextControl(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x1A;
}

// Whether most lines of the text hold only characters that belong in a text: no control
// characters other than tab, page breaks and the old end-of-file mark, nothing the encoding had
// no character for, no half of a UTF-16 character, no code point without a character or for
// private use. A hand-edited or joined list may have a
// line in another encoding; in random bytes nearly every line has something stray.
bool readsAsText(QStringView text) {
    qsizetype lines = 0;
    qsizetype strayLines = 0;
    bool stray = false;
    bool lineHasText = false;
    const auto endLine = [&] {
        if (lineHasText) {
            ++lines;
            strayLines += stray ? 1 : 0;
        }
        stray = lineHasText = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' || c == u'\r') {
            endLine();
            continue;
        }
        lineHasText = true;
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode()))
            code = QChar::surrogateToUcs4(c, text[++i].unicode());
        // Random UTF-16 is mostly characters no name is written in.
        const QChar::Category category = QChar::category(code);
        if ((code < 0x20 && !isTextControl(c)) || code == QChar::ReplacementCharacter ||
            category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned ||
            category == QChar::Other_PrivateUse)
            stray = true;
    }
    endLine();
    return strayLines * 2 <= lines;
}

} // namespace

QString decodeWindows1251(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = b < 0x80 ? QChar(char16_t(b)) : QChar(kCp1251High[b - 0x80]);
    }
    return out;
}

QByteArray encodeWindows1251(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        // A character outside the Basic Multilingual Plane is one character, one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        const auto found = c == QChar::ReplacementCharacter
                               ? kCp1251High.end()
                               : std::find(kCp1251High.begin(), kCp1251High.end(), c);
        out.append(found == kCp1251High.end() ? '?' : char(0x80 + (found - kCp1251High.begin())));
    }
    return out;
}

DecodedText decodeTextFile(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Bom)) {
        return {QString::fromUtf8(QByteArrayView(bytes).sliced(kUtf8Bom.size())), true};
    }
    if (hasUtf16Mark(bytes)) {
        auto decoder = QStringDecoder(QStringDecoder::Utf16); // the mark gives the byte order
        return {decoder.decode(bytes), false};
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return {text, false};
    }
    return {decodeWindows1251(bytes), false};
}

QByteArrayView withoutTrailingZeros(QByteArrayView bytes) {
    if (!hasUtf16Mark(bytes)) {
        while (bytes.endsWith('\0'))
            bytes.chop(1);
    }
    return bytes;
}

bool isTextFile(const QByteArray& bytes) {
    const QByteArrayView content = withoutTrailingZeros(bytes);
    // Before the zeros it may end in, no text holds a NUL.
    if (!hasUtf16Mark(content) && content.contains('\0'))
        return false;
    // Without a byte-order mark the file is text when it reads as text in either encoding: a
    // UTF-8 list with one line in Windows-1251 is not valid UTF-8, and the Russian capital I of
    // its other lines (D0 98) is no Windows-1251.
    const QByteArray body = content.toByteArray();
    if (readsAsText(decodeTextFile(body).text))
        return true;
    const bool marked = body.startsWith(kUtf8Bom) || hasUtf16Mark(body);
    return !marked && readsAsText(QString::fromUtf8(body));
}

} // namespace qor
