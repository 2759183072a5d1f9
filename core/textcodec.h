#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

// Text files brought over from the Windows setup are Windows-1251; files written here are
// UTF-8. A byte-order mark decides; without one, bytes that are valid UTF-8 are UTF-8 and
// anything else is read as Windows-1251.
struct DecodedText {
    QString text;
    bool hadUtf8Bom = false;
};

DecodedText decodeTextFile(const QByteArray& bytes);
// Whether the bytes are text: no NUL before the zeros a file may end in, and most lines free of
// what does not belong in a text (control characters other than tab, line and page breaks and
// the old end-of-file mark, bytes the encoding has no character for). Random bytes fail it.
bool isTextFile(const QByteArray& bytes);
// The bytes without the zeros a file cut off by a power failure may end in, where its last
// block was not written. UTF-16, where a zero is half of a character, is left whole.
QByteArrayView withoutTrailingZeros(QByteArrayView bytes);
QString decodeWindows1251(QByteArrayView bytes);
// The text in Windows-1251, for devices that know no other encoding; a character the code page
// lacks becomes "?".
QByteArray encodeWindows1251(QStringView text);

} // namespace qor
