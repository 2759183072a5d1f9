#include "playlist/listediting.h"

#include "playlist/entry.h"
#include "playlist/sharedtexttable.h"

#include <QCollator>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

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

QList<QString> sorted(const QList<QString>& entries, SortKey key,
                      const std::atomic<bool>* cancelled) {
    const auto stop = [cancelled] {
        return cancelled && cancelled->load(std::memory_order_relaxed);
    };
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    // One collation key per distinct text (copies that share a text share its key), so the sort
    // compares prepared keys only, and few of them: the entries themselves are then placed by
    // their key's rank, in one pass that keeps the order of equal keys.
    const auto n = std::size_t(entries.size());
    std::vector<std::uint32_t> group(n);
    std::vector<QCollatorSortKey> keys;
    SharedTextTable<std::uint32_t> known(entries.size());
    for (std::size_t i = 0; i < n; ++i) {
        const QString& line = entries[qsizetype(i)];
        if (const std::uint32_t* found = known.find(line)) {
            group[i] = *found;
            continue;
        }
        if (i % 1024 == 0 && stop())
            return {};
        group[i] = std::uint32_t(keys.size());
        known.put(line, group[i]);
        keys.push_back(collator.sortKey(sortKey(line, key)));
    }
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0U);
    // Once cancelled, every comparison says "not less": the sort runs out at once.
    std::sort(order.begin(), order.end(), [&keys, &stop](std::uint32_t a, std::uint32_t b) {
        return !stop() && keys[a].compare(keys[b]) < 0;
    });
    if (stop())
        return {};
    std::vector<std::uint32_t> rank(keys.size());
    std::uint32_t ranks = 0;
    for (std::size_t j = 0; j < order.size(); ++j) {
        if (j > 0 && keys[order[j - 1]].compare(keys[order[j]]) != 0)
            ++ranks;
        rank[order[j]] = ranks;
    }
    // Counting places by rank, in the entries' order within each.
    std::vector<std::size_t> place(std::size_t(ranks) + 2, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++place[rank[group[i]] + 1];
    std::partial_sum(place.begin(), place.end(), place.begin());
    QList<QString> result(entries.size());
    for (std::size_t i = 0; i < n; ++i)
        result[qsizetype(place[rank[group[i]]]++)] = entries[qsizetype(i)];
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
    // A text met again at the same address is a copy already seen; only new addresses are
    // looked up by their characters.
    SharedTextTable<bool> copies(entries.size());
    QSet<QString> seen;
    QList<QString> result;
    for (const QString& line : entries) {
        if (copies.find(line))
            continue;
        copies.put(line, true);
        if (seen.contains(line))
            continue;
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
