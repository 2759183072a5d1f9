/*
 * Decodes text files: a byte-order mark picks UTF-8 or UTF-16; otherwise strict UTF-8 is tried,
 * falling back to a table lookup that accepts any byte. isTextFile judges bytes in the same order.
 * It rejects control characters below 0x20 other than tab, the line and page breaks and 0x1A, and
 * bytes that don't decode.
 */
#include "app/textcodec.h"

#include <QStringDecoder>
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

// 0x1A is allowed alongside the whitespace controls.
constexpr bool isTextControl(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x1A;
}

// The byte scan is used for single-byte and UTF-8 input, where every byte below 0x20 is that
// control character itself.
bool hasNoStrayControls(QByteArrayView bytes) {
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 && !isTextControl(code))
            return false;
    }
    return true;
}

// UTF-16 is checked after decoding: its raw bytes hold zeros, so "A" as 0x41 0x00 would fail a
// byte scan.
bool hasNoStrayControls(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && !isTextControl(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

QString decodeWindows1251(QByteArrayView bytes) {
    // One character per byte, so the lengths match and every slot is written.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = b < 0x80 ? QChar(char16_t(b)) : QChar(kCp1251High[b - 0x80]);
    }
    return out;
}

DecodedText decodeTextFile(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Bom)) {
        // Only here is hadUtf8Bom true; the mark itself is left out of the text.
        return {QString::fromUtf8(QByteArrayView(bytes).sliced(kUtf8Bom.size())), true};
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(QStringDecoder::Utf16); // the mark gives the byte order
        return {decoder.decode(bytes), false};
    }
    // Stateless keeps nothing pending, so a sequence cut off at the end counts as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return {text, false};
    }
    // One invalid sequence sends the whole file to Windows-1251, however much of it is UTF-8.
    return {decodeWindows1251(bytes), false};
}

bool isTextFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(QStringDecoder::Utf16);
        const QString text = decoder.decode(bytes);
        // The decoder passes a lone surrogate on as it is.
        return !decoder.hasError() && QStringView(text).isValidUtf16() && hasNoStrayControls(text);
    }
    // The raw-byte control check holds for both UTF-8 and Windows-1251, which share bytes below
    // 0x80.
    if (!hasNoStrayControls(bytes))
        return false;
    if (bytes.startsWith(kUtf8Bom))
        return QByteArrayView(bytes).sliced(kUtf8Bom.size()).isValidUtf8();
    // Windows-1251 has a character for every byte but 0x98.
    return QByteArrayView(bytes).isValidUtf8() || !bytes.contains('\x98');
}

} // namespace qor
