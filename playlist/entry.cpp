/*
 * Reads and writes the seven-field playlist line and derives titles, paths, times and lookups from
 * it. fieldView is the single parser: it walks the separators to the wanted field and returns a
 * view into the line, and GetTrackInfo, playedPath, displayTitle and timeOf all go through it.
 * fieldText, addressText, formatDuration and formatSampleRate produce values that keep a line
 * parseable. The path helpers take "/", "\" and ":" as folder delimiters. Times are summed as
 * separate minute and second totals and are normalised only when formatted.
 */
#include "playlist/entry.h"

#include "playlist/sharedtexttable.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace qor::entry {

namespace {

// A key's position in this array is its Field value, so the keys must stay in the enum's order;
// the match ignores case, so "Title" gives 2.
int fieldIndex(QStringView key) {
    static constexpr std::array<QStringView, 7> keys = {u"filename", u"artist", u"title", u"time",
                                                        u"bit",      u"samp",   u"chan"};
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (key.compare(keys[i], Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Minutes or seconds of a time field: digits only, at least one.
std::optional<qint64> number(QStringView digits) {
    // At most nine digits keeps the value below 10^9, far from qint64 overflow; "" or "1a" give
    // nothing, so a malformed time adds zero.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// lastIndexOf gives -1 for a missing character, so with none of the three the result is -1, and
// callers that add one start at 0.
qsizetype lastDelimiter(QStringView path) {
    return std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
}

// Pads to at least two digits and keeps any more: 5 gives "05", 125 gives "125".
QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// A line that starts with the separator has an empty file name, and then every field reads as
// empty except time, which reads "00:00" and so sums to zero.
QStringView fieldView(QStringView entry, Field field) {
    const int index = int(field);
    if (entry.startsWith(kSeparator))
        return field == Field::Time ? QStringView(u"00:00") : QStringView();
    // Fields 1 to 6 end at their separator; the last takes the rest of the line.
    qsizetype start = 0;
    // Skips index separators: for Time (3) in "a|b|c|03:15|128|44,1|2", start lands just after the
    // third "|".
    for (int i = 0; i < index; ++i) {
        const qsizetype separator = entry.indexOf(kSeparator, start);
        if (separator < 0)
            return {};
        start = separator + 1;
    }
    QStringView text;
    if (field == Field::Chan) {
        text = entry.mid(start);
    } else {
        // A field that is not last and has no closing separator counts as missing even when text
        // follows: "a|b" gives an empty artist.
        const qsizetype end = entry.indexOf(kSeparator, start);
        if (end < 0)
            return {};
        text = entry.mid(start, end - start);
    }
    if (field == Field::Artist || field == Field::Title)
        text = text.trimmed();
    return text;
}

QString GetTrackInfo(QStringView entry, QStringView key) {
    const int index = fieldIndex(key);
    return index < 0 ? QString() : fieldView(entry, Field(index)).toString();
}

// A line without any separator is taken whole as the path; otherwise the first field is the path.
QString playedPath(QStringView line) {
    return line.contains(kSeparator) ? GetTrackInfo(line, u"filename") : line.toString();
}

bool isStreamAddress(QStringView path) {
    return path.startsWith(u"http://", Qt::CaseInsensitive) ||
           path.startsWith(u"https://", Qt::CaseInsensitive);
}

// Each separator becomes U+00A6 and each character below U+0020, tab and line breaks included,
// becomes a space; the length is unchanged.
QString fieldText(QString text) {
    for (QChar& c : text) {
        if (c == kSeparator)
            c = QChar(0x00A6);
        else if (c.unicode() < 0x20)
            c = u' ';
    }
    return text;
}

// Unlike fieldText, control characters are dropped rather than replaced, and a separator grows to
// three characters, so the length can change. Trimming comes first, so inner spaces stay.
QString addressText(QStringView address) {
    QString text;
    text.reserve(address.size());
    for (const QChar c : address.trimmed()) {
        if (c == kSeparator)
            text += QStringLiteral("%7C");
        else if (c.unicode() >= 0x20)
            text += c;
    }
    return text;
}

bool isStorablePath(QStringView path) {
    for (const QChar c : path)
        if (c == kSeparator || c == u'\n' || c == u'\r')
            return false;
    return true;
}

// A dot counts only after the last delimiter: "C:/music.d/track" stays whole, "a/b.mp3" gives
// "a/b".
QString GetFileNameWOExt(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot > lastDelimiter(name) ? name.left(dot) : name).toString();
}

// With no delimiter, lastDelimiter gives -1 and the whole path is returned.
QString fileNameOf(QStringView path) {
    return path.mid(lastDelimiter(path) + 1).toString();
}

QString extensionOf(QStringView path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > lastDelimiter(path) ? path.mid(dot).toString() : QString();
}

// Artist and title arrive trimmed, so a tag of blanks counts as missing.
QString displayTitle(QStringView line) {
    const QString artist = GetTrackInfo(line, u"artist");
    const QString title = GetTrackInfo(line, u"title");
    if (!artist.isEmpty() && !title.isEmpty())
        return artist + QStringLiteral(" - ") + title;
    if (!artist.isEmpty())
        return artist;
    if (!title.isEmpty())
        return title;
    return GetFileNameWOExt(fileNameOf(GetTrackInfo(line, u"filename")));
}

qsizetype prefixLookup(const QList<QString>& entries, QStringView text) {
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QStringView line(entries[i]);
        // A shorter line cannot start with text, and skipping it keeps the reads below inside the
        // line. An empty text matches the first entry.
        if (line.size() < length)
            continue;
        // The entries of a list mostly share their first characters (the music folder) with
        // the text: those are passed by plain comparison, and only the rest is folded for case.
        // The split point stays off the middle of a surrogate pair, so each character is
        // compared whole.
        qsizetype same = 0;
        // Each step compares four UTF-16 units (8 bytes), read through memcpy because the data may
        // be unaligned; the remaining units are then compared one by one.
        while (same + 4 <= length) {
            quint64 a = 0;
            quint64 b = 0;
            std::memcpy(&a, line.data() + same, sizeof a);
            std::memcpy(&b, text.data() + same, sizeof b);
            if (a != b)
                break;
            same += 4;
        }
        while (same < length && line[same] == text[same])
            ++same;
        if (same == length)
            return i;
        // Two ASCII characters are equal without regard to case only as letters of one case.
        const char16_t a = line[same].unicode();
        const char16_t b = text[same].unicode();
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
        if (a < 0x80 && b < 0x80 && lower(a) != lower(b))
            continue;
        if (same > 0 && line[same - 1].isHighSurrogate())
            --same;
        // Only text's length is compared, so this is a prefix match. For "/Music/Abc.mp3" and
        // "/music/a", plain comparison stops at index 1, "M" and "m" fold alike, and the folded
        // rest matches.
        if (line.sliced(same, length - same).compare(text.sliced(same), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Negative durations count as zero, and fractions are cut, not rounded: 3899.9 seconds give
// "64:59".
QString formatDuration(double seconds) {
    const auto whole = qint64(std::max(0.0, seconds));
    return twoDigits(whole / 60) + u':' + twoDigits(whole % 60);
}

// Rounds the magnitude to tens of hertz, then restores the sign: 22045 becomes 2204.5, then 2205
// and "22.05". 48000 gives "48.00", whose zeros and then separator are chopped to "48".
QString formatSampleRate(int hertz) {
    const double kHz = std::round(std::abs(hertz) / 10.0) / 100.0 * (hertz < 0 ? -1 : 1);
    QString text = QLocale().toString(kHz, 'f', 2);
    const QString point = QLocale().decimalPoint();
    // Zeros are chopped only after a decimal separator, so those of a whole number stay.
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

// Minutes and seconds are kept as given, not checked against 60: "3:75" counts as 3 minutes and 75
// seconds, which formatTimeSum carries over.
TimeSum timeOf(QStringView line) {
    const QStringView time = fieldView(line, Field::Time);
    const qsizetype colon = time.indexOf(u':');
    if (colon < 0)
        return {};
    const auto m = number(time.left(colon));
    const auto s = number(time.mid(colon + 1));
    if (!m || !s)
        return {};
    return {*m, *s};
}

TimeSum timeSum(const QList<QString>& entries) {
    // Copies of a line that share its text (a loaded list's) are read once.
    SharedTextTable<TimeSum> seen(entries.size());
    TimeSum sum;
    for (const QString& line : entries) {
        // A line already seen adds its stored time without being parsed again.
        if (const TimeSum* time = seen.find(line)) {
            sum += *time;
            continue;
        }
        const TimeSum time = timeOf(line);
        seen.put(line, time);
        sum += time;
    }
    return sum;
}

// Seconds carry into minutes only here: 125 minutes and 130 seconds make 127 minutes and 10
// seconds, shown as "02:07:10".
QString formatTimeSum(TimeSum sum) {
    const qint64 minutes = sum.minutes + sum.seconds / 60;
    return twoDigits(minutes / 60) + u':' + twoDigits(minutes % 60) + u':' +
           twoDigits(sum.seconds % 60);
}

QString totalTime(const QList<QString>& entries) {
    return formatTimeSum(timeSum(entries));
}

} // namespace qor::entry
