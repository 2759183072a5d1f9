// The start of an audio file: ID3v2 header and the title and artist frames.
#include "formats/bytesource.h"
#include "formats/id3v2.h"
#include "formats/id3v2texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qor::MemorySource source({data, size});
    qor::TID3v2 tag;
    (void)tag.Read(source);
    (void)qor::readID3v2Texts(source);
    return 0;
}
