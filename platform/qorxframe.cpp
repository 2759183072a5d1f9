/*
 * Builds the frames sent to the display device and collects its answer to the identify frame. Text
 * goes out, and comes back, in Windows-1251. QorxAnswer keeps its bytes and state across feed()
 * calls until a "/" or too many bytes end the answer.
 */
#include "platform/qorxframe.h"

#include "core/language.h"
#include "core/textcodec.h"

namespace qor {

namespace {

constexpr char kRegularFont = '\x80';
constexpr char kBoldFont = '\x96';
constexpr char kIdentify = '\x9B';
constexpr char kFrameEnd = '\x5C';
constexpr char kAnswerEnd = '/';

} // namespace

QByteArray qorxIdentifyFrame() {
    return QByteArrayLiteral("QOR Beta Build 745") + kIdentify + kFrameEnd;
}

QByteArray qorxTextFrame(QStringView text, int font) {
    QByteArray frame = encodeWindows1251(text);
    // The replacement runs on the encoded bytes, so any 0x5C byte the encoding produces becomes
    // '/'.
    frame.replace(kFrameEnd, '/');
    frame.append(font == 1 ? kBoldFont : kRegularFont);
    frame.append(kFrameEnd);
    return frame;
}

QorxAnswer::State QorxAnswer::feed(QByteArrayView bytes) {
    // Once Complete or Overflow is reached, later bytes are ignored.
    if (m_state != State::Waiting)
        return m_state;
    const qsizetype end = bytes.indexOf(kAnswerEnd);
    m_bytes.append(end < 0 ? bytes : bytes.first(end));
    // Overflow wins over Complete: 300 bytes before a "/" still give Overflow, with only the first
    // 256 bytes kept.
    if (m_bytes.size() > kMaxLength) {
        m_bytes.truncate(kMaxLength);
        m_state = State::Overflow;
    } else if (end >= 0) {
        m_state = State::Complete;
    }
    return m_state;
}

QString QorxAnswer::text() const {
    return decodeWindows1251(m_bytes);
}

QString qorxInfoFromBytes(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex().toUpper());
}

QString qorxInfoText(QStringView hex) {
    return decodeWindows1251(decodeHexBytes(hex));
}

} // namespace qor
