// MPEG audio files: frame search, VBR headers, vendor search and every derived value.
#include "formats/bytesource.h"
#include "formats/mpegaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qor::MemorySource source({data, size});
    qor::TMPEGaudio mpeg;
    (void)mpeg.Read(source);
    (void)mpeg.Version();
    (void)mpeg.Layer();
    (void)mpeg.ChannelMode();
    (void)mpeg.Emphasis();
    (void)mpeg.BitRate();
    (void)mpeg.SampleRate();
    (void)mpeg.Frames();
    (void)mpeg.Duration();
    (void)mpeg.Samples();
    (void)mpeg.Ratio();
    (void)mpeg.Valid();
    (void)mpeg.Encoder();
    return 0;
}
