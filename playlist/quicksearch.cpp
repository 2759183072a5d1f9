#include "playlist/quicksearch.h"

#include "playlist/entry.h"

#include <QLocale>
#include <algorithm>

namespace qor::quicksearch {

Field fieldFromSetting(int value) {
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
    return {};
}

qsizetype findFirst(const QList<QString>& entries, QStringView text, Field field, qsizetype from,
                    qsizetype to) {
    if (text.isEmpty())
        return -1;
    const QLocale locale;
    const QString wanted = locale.toLower(text.toString());
    const qsizetype end = to < 0 ? entries.size() : std::min(to, entries.size());
    for (qsizetype i = std::max<qsizetype>(from, 0); i < end; ++i)
        if (locale.toLower(fieldText(entries[i], field)).contains(wanted))
            return i;
    return -1;
}

} // namespace qor::quicksearch
