// The end of an audio file: ID3v1 tag and Lyrics3 block.
#include "formats/bytesource.h"
#include "formats/id3v1.h"
#include "formats/id3v1texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qor::MemorySource source({data, size});
    qor::TID3v1 tag;
    (void)tag.Read(source);
    (void)qor::readID3v1Texts(source);
    return 0;
}
