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
QString decodeWindows1251(QByteArrayView bytes);

} // namespace qor
