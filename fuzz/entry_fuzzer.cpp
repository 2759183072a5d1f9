// Playlist entry lines, as playlist files bring them in.
#include "playlist/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Splits on '\n' only, so the '\r' of a CRLF line stays at its end and reaches each parser.
    const QList<QString> lines = text.split(u'\n');
    for (const QString& line : lines) {
        // Every key is tried on every line and the results are discarded; only crashes count.
        for (const char16_t* key :
             {u"filename", u"artist", u"title", u"time", u"bit", u"samp", u"chan", u"other"})
            (void)qor::entry::GetTrackInfo(line, QStringView(key));
        (void)qor::entry::displayTitle(line);
        (void)qor::entry::GetFileNameWOExt(line);
    }
    (void)qor::entry::totalTime(lines);
    (void)qor::entry::prefixLookup(lines, lines.value(0));
    return 0;
}
