// A skin package (.asz), as a download or a stranger's skin might be.
#include "skin/skinpackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto package = qor::skin::SkinPackage::fromBytes(bytes))
        (void)package->optionsText();
    return 0;
}
