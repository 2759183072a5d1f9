#pragma once

#include <QByteArray>
#include <QString>

// The display device's frames and its identification text: bytes in, values out, no port.

namespace qor {

// What asks the device for its identification text: the 18 characters "QOR Beta Build 745",
// the identify command 0x9B and the frame's end 0x5C.
QByteArray qorxIdentifyFrame();

// A text to show, in Windows-1251, then the command of the font (0x96 bold for font 1, 0x80
// regular for 0 and anything else) and the frame's end 0x5C. A "\" in the text would end the
// frame early and make the byte before it a command, so it is sent as "/".
QByteArray qorxTextFrame(QStringView text, int font);

// The device's answer to the identify frame, as it arrives piece by piece: the bytes before the
// first "/" are its identification text; bytes after the "/" are not part of it.
class QorxAnswer {
public:
    enum class State {
        Waiting,  // no "/" yet
        Complete, // the "/" came: text() is the answer
        Overflow, // more than kMaxLength bytes without a "/": not the device
    };
    static constexpr qsizetype kMaxLength = 256;

    // Takes the next bytes read from the port; the state after them.
    State feed(QByteArrayView bytes);
    State state() const { return m_state; }
    // The bytes of the identification text received so far, as the device sent them.
    const QByteArray& bytes() const { return m_bytes; }
    QString text() const;

private:
    QByteArray m_bytes;
    State m_state = State::Waiting;
};

// QOR.ini keeps the identification text as hexadecimal text, two upper-case digits for each
// byte the device sent ("ABC" is 414243).
QString qorxInfoFromBytes(QByteArrayView bytes);
// The identification text back from that form; empty for anything that is not such a text.
QString qorxInfoText(QStringView hex);

} // namespace qor
