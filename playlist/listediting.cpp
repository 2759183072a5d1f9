#include "playlist/listediting.h"

#include "playlist/entry.h"

#include <QCollator>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace qor::listediting {

namespace {

QString bareFileName(const QString& path) {
    return entry::GetFileNameWOExt(entry::fileNameOf(path));
}

QString orZero(QString text) {
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

QString sortKey(QStringView line, SortKey key) {
    switch (key) {
    case SortKey::Artist:
    case SortKey::Title: {
        const QString text =
            entry::GetTrackInfo(line, key == SortKey::Artist ? u"artist" : u"title");
        return text.isEmpty() ? bareFileName(entry::GetTrackInfo(line, u"filename")) : text;
    }
    case SortKey::Duration:
        return entry::GetTrackInfo(line, u"time");
    case SortKey::FileName:
        return entry::GetTrackInfo(line, u"filename");
    case SortKey::Format:
        return entry::extensionOf(entry::GetTrackInfo(line, u"filename"));
    case SortKey::Bitrate:
        return orZero(entry::GetTrackInfo(line, u"bit"));
    case SortKey::Samplerate:
        return orZero(entry::GetTrackInfo(line, u"samp"));
    case SortKey::Channels:
        return orZero(entry::GetTrackInfo(line, u"chan"));
    }
    return {};
}

QList<QString> sorted(const QList<QString>& entries, SortKey key) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    // One collation key per entry, so the sort compares prepared keys only.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(std::size_t(entries.size()));
    for (const QString& line : entries)
        keys.push_back(collator.sortKey(sortKey(line, key)));
    std::vector<qsizetype> order(std::size_t(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0;
    });
    QList<QString> result;
    result.reserve(entries.size());
    for (const qsizetype i : order)
        result.append(entries[i]);
    return result;
}

QList<QString> reversed(QList<QString> entries) {
    std::reverse(entries.begin(), entries.end());
    return entries;
}

QList<QString> shuffled(QList<QString> entries, std::mt19937& random) {
    if (entries.size() < 2)
        return entries;
    std::uniform_int_distribution<qsizetype> anywhere(0, entries.size() - 1);
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries.swapItemsAt(i, anywhere(random));
    return entries;
}

QList<QString> withoutDuplicates(const QList<QString>& entries) {
    QSet<QString> seen;
    seen.reserve(entries.size());
    QList<QString> result;
    for (const QString& line : entries)
        if (!seen.contains(line)) {
            seen.insert(line);
            result.append(line);
        }
    return result;
}

QList<qsizetype> missingFileRows(const QList<QString>& entries,
                                 const std::function<bool(const QString&)>& fileExists) {
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString path = entry::playedPath(entries[i]);
        if (!entry::isStreamAddress(path) && !fileExists(path))
            rows.append(i);
    }
    return rows;
}

} // namespace qor::listediting
