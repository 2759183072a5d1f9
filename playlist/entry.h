#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace qor {

// A playlist entry is one line of seven fields separated by "|": filename, artist, title,
// time ("mm:ss"), bit (kbit/s), samp (kHz) and chan. The separator is never escaped. These
// functions read and write that line; nothing else is stored per track.
namespace entry {

inline constexpr QChar kSeparator = u'|';

enum class Field { FileName, Artist, Title, Time, Bit, Samp, Chan };

// One field of an entry, without copying it: artist and title trimmed, an entry without a file
// name has the time "00:00", a field the entry does not reach is empty.
QStringView fieldView(QStringView entry, Field field);

// The text of one field by its key ("filename", "artist", "title", "time", "bit", "samp",
// "chan"; any case). Artist and title come trimmed; an unknown key gives an empty text.
QString GetTrackInfo(QStringView entry, QStringView key);

// The file or address playback opens for a line: its filename field, or the whole line when
// it has no fields.
QString playedPath(QStringView line);

// Whether a file name field names a network stream rather than a file: an http:// or https://
// address, the scheme in any case. Every place that tells streams from files asks this.
bool isStreamAddress(QStringView path);

// A tag text made fit for a field: a "|" would start the next field and a line break the next
// entry, so they become a broken bar and a blank.
QString fieldText(QString text);

// A stream address made fit for the file name field: trimmed, without line breaks or other
// control characters (never part of an address, often pasted with one), and "|" sent as
// "%7C", which names the same resource.
QString addressText(QStringView address);

// Whether a file path can stand in the file name field: a "|" or a line break in it would end
// the field or the entry, and the path could not be opened again. Such files are refused.
bool isStorablePath(QStringView path);

// The name without the extension after its last path delimiter; unchanged without a dot.
QString GetFileNameWOExt(QStringView name);

// The part of a path after its last folder delimiter ("/", "\" or ":"), and that part's
// extension with its dot (empty without one).
QString fileNameOf(QStringView path);
QString extensionOf(QStringView path);

// "Artist - Title", or whichever of the two there is, or else the file name without path and
// extension: what lists, quick search and the HTML export show for an entry.
QString displayTitle(QStringView entry);

// Index of the first entry that starts with text, without regard to case; -1 when none does.
qsizetype prefixLookup(const QList<QString>& entries, QStringView text);

// A duration as the time field stores it: "mm:ss", minutes in full beyond an hour ("65:00").
QString formatDuration(double seconds);

// A sample rate in Hz as the samp field stores it: kHz to two decimals, rounded half away from
// zero, without trailing zeros, with the locale's decimal separator ("44,1", "48", "22,05").
QString formatSampleRate(int hertz);

// The total of the entries' times as "hh:mm:ss" (hours widen beyond 99). A time is minutes
// before its colon and seconds after it; a time that is not of that form counts as nothing.
QString totalTime(const QList<QString>& entries);

// The same total in parts, which a list keeps up as entries come and go: the minutes and the
// seconds of the times counted, each summed on its own.
struct TimeSum {
    qint64 minutes = 0;
    qint64 seconds = 0;
    TimeSum& operator+=(TimeSum other) {
        minutes += other.minutes;
        seconds += other.seconds;
        return *this;
    }
    TimeSum& operator-=(TimeSum other) {
        minutes -= other.minutes;
        seconds -= other.seconds;
        return *this;
    }
};
// One entry's time; nothing for a time that is not of the form counted.
TimeSum timeOf(QStringView entry);
TimeSum timeSum(const QList<QString>& entries);
// As totalTime shows it.
QString formatTimeSum(TimeSum sum);

} // namespace entry

} // namespace qor
