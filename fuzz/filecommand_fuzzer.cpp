// Records on the command channel come from other processes.
#include "core/filecommand.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView record(data, static_cast<qsizetype>(size));
    if (const auto command = qor::decodeFileCommand(record)) {
        if (command->fileName.contains(QChar(u'\0'))) {
            std::abort();
        }
    }
    return 0;
}
