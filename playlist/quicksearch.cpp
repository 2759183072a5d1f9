/*
 * Finds the first entry of a list whose chosen field contains a text, ignoring case.
 * fieldFromSetting turns the stored setting into a Field, and fieldText builds a field's text from
 * the entry's track info. findFirst walks the range through fieldIn, which views the field inside
 * the entry line where it can and falls back to fieldText otherwise. For Turkish, Azerbaijani and
 * Lithuanian it lower-cases the text and every field by the locale; for any other language one
 * case-insensitive QStringMatcher is built once and reused for every entry.
 */
#include "playlist/quicksearch.h"

#include "playlist/entry.h"

#include <QLocale>
#include <QStringMatcher>
#include <algorithm>

namespace qor::quicksearch {

Field fieldFromSetting(int value) {
    // A damaged or out-of-range value, such as -1 or 8, falls back to Tags, so a search still
    // looks somewhere.
    return value >= 0 && value < kFieldCount ? Field(value) : Field::Tags;
}

QString fieldText(QStringView line, Field field) {
    switch (field) {
    case Field::Tags:
        return entry::displayTitle(line);
    case Field::Artist:
        return entry::GetTrackInfo(line, u"artist");
    case Field::Title:
        return entry::GetTrackInfo(line, u"title");
    case Field::FileName:
        // File name and format both come from the filename field: the name part here, the
        // extension below.
        return entry::fileNameOf(entry::GetTrackInfo(line, u"filename"));
    case Field::Time:
        return entry::GetTrackInfo(line, u"time");
    case Field::Format:
        return entry::extensionOf(entry::GetTrackInfo(line, u"filename"));
    case Field::Bitrate:
        return entry::GetTrackInfo(line, u"bit");
    case Field::Samplerate:
        return entry::GetTrackInfo(line, u"samp");
    }
    // Reached only for a value outside the enum; the empty text it gives is never matched by a
    // non-empty search text.
    return {};
}

namespace {

// The field's text, as a view into the entry where it can be, else built in buffer.
QStringView fieldIn(QStringView line, Field field, QString& buffer) {
    switch (field) {
    case Field::Tags: {
        const QStringView artist = entry::fieldView(line, entry::Field::Artist);
        const QStringView title = entry::fieldView(line, entry::Field::Title);
        if (!artist.isEmpty() && !title.isEmpty()) {
            // With both tags, the text is built as "artist - title" in the reused buffer.
            buffer.resize(0); // keeps the capacity: no allocation per entry
            buffer.append(artist).append(u" - ").append(title);
            return buffer;
        }
        if (!artist.isEmpty() || !title.isEmpty())
            return artist.isEmpty() ? title : artist;
        // Neither tag is set: the break falls through to fieldText, which builds the Tags text
        // into buffer.
        break;
    }
    case Field::Artist:
        return entry::fieldView(line, entry::Field::Artist);
    case Field::Title:
        return entry::fieldView(line, entry::Field::Title);
    case Field::Time:
        return entry::fieldView(line, entry::Field::Time);
    case Field::Bitrate:
        return entry::fieldView(line, entry::Field::Bit);
    case Field::Samplerate:
        return entry::fieldView(line, entry::Field::Samp);
    default:
        break;
    }
    // The returned view points into buffer and is valid only until the next call; findFirst uses
    // it before moving to the next entry.
    buffer = fieldText(line, field);
    return buffer;
}

// Lower case is the same in every language but these; elsewhere Unicode case folding matches
// as locale lower-casing does, without converting each entry.
bool hasOwnLowerCase(const QLocale& locale) {
    const QLocale::Language language = locale.language();
    return language == QLocale::Turkish || language == QLocale::Azerbaijani ||
           language == QLocale::Lithuanian;
}

} // namespace

qsizetype findFirst(const QList<QString>& entries, QStringView text, Field field, qsizetype from,
                    qsizetype to) {
    if (text.isEmpty())
        return -1;
    const QLocale locale;
    const bool byLocale = hasOwnLowerCase(locale);
    // Only the search text is lowered here; on the locale path each field is lowered inside the
    // loop.
    const QString wanted = byLocale ? locale.toLower(text.toString()) : text.toString();
    // A negative from starts at 0, and a to past the list is clipped; from 3 with to -1 over 10
    // entries searches rows 3 to 9.
    const qsizetype end = to < 0 ? entries.size() : std::min(to, entries.size());
    const QStringMatcher matcher(wanted, Qt::CaseInsensitive);
    QString buffer;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < end; ++i) {
        const QStringView haystack = fieldIn(entries[i], field, buffer);
        // The locale path copies and lowers every field, which costs more than the matcher path.
        const bool found = byLocale ? locale.toLower(haystack.toString()).contains(wanted)
                                    : matcher.indexIn(haystack) >= 0;
        if (found)
            return i;
    }
    return -1;
}

} // namespace qor::quicksearch
