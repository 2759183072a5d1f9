// WAV files: RIFF header and the derived duration.
#include "formats/bytesource.h"
#include "formats/wavfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qor::MemorySource source({data, size});
    qor::TWAVfile wav;
    (void)wav.Read(source);
    (void)wav.Format();
    (void)wav.ChannelMode();
    (void)wav.Duration();
    return 0;
}
