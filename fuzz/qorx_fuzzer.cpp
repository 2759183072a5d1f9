// The display device's identification text: its answer read piece by piece from the port, and
// its hexadecimal form as QOR.ini keeps it (a file the user may edit).
#include "platform/qorxframe.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));

    // The first byte cuts the rest into pieces of that length, as reads from a port would.
    if (!input.isEmpty()) {
        const qsizetype step = qsizetype(uint8_t(input.front()) % 16) + 1;
        const QByteArrayView answerBytes = input.sliced(1);
        qor::QorxAnswer answer;
        for (qsizetype at = 0; at < answerBytes.size(); at += step)
            answer.feed(answerBytes.sliced(at, std::min(step, answerBytes.size() - at)));
        if (answer.bytes().contains('/') || answer.bytes().size() > qor::QorxAnswer::kMaxLength)
            std::abort();
        // What is stored comes back as it was read.
        if (qor::qorxInfoText(qor::qorxInfoFromBytes(answer.bytes())) != answer.text())
            std::abort();
    }

    (void)qor::qorxInfoText(QString::fromUtf8(input));
    return 0;
}
