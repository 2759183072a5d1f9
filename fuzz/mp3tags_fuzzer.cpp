// The tag editor's reading of an MP3 file through TagLib: both tags, the picture, the lyrics,
// the audio header, and the summary page made of them.
#include "tags/mp3tags.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qor::tags::Mp3Tags tags = qor::tags::readMp3Tags(bytes);
    const qor::tags::Summary summary = qor::tags::summaryOf(tags);
    if (tags.picture)
        (void)qor::tags::pictureHint(*tags.picture);
    // A language code shown is always one the language list can hold.
    if (tags.id3v2) {
        const QString& language = tags.id3v2->lyrics.language;
        if (!language.isEmpty() && language.size() != 3)
            std::abort();
    }
    if (tags.exists && tags.fileSize != qint64(size))
        std::abort();
    // The duration and quality rows stand for an audio header found, and only then.
    if (summary.duration.isEmpty() == tags.audioValid ||
        summary.quality.isEmpty() == tags.audioValid)
        std::abort();
    return 0;
}
