// The start of an audio file: ID3v2 header.
#include "formats/bytesource.h"
#include "formats/id3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qor::MemorySource source({data, size});
    qor::TID3v2 tag;
    (void)tag.Read(source);
    return 0;
}
