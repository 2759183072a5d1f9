// WMA files: the ASF header object walk and its texts.
#include "formats/bytesource.h"
#include "formats/wmafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qor::MemorySource source({data, size});
    qor::TWMAfile wma;
    (void)wma.Read(source);
    (void)wma.ChannelMode();
    return 0;
}
