#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <atomic>
#include <functional>
#include <random>

// The editing commands' work on a list of entries, apart from the list model and its window.
namespace qor::listediting {

enum class SortKey { Artist, Title, Duration, FileName, Format, Bitrate, Samplerate, Channels };

// The text an entry sorts by: artist and title fall back to the bare file name, the numbers and
// the channel mode to "0" when empty. Keys are text, never numbers: "1411" comes before "192".
QString sortKey(QStringView entry, SortKey key);

// Ascending by the key, without regard to case by the locale's collation; equal keys keep their
// order. Safe on any thread. When cancelled turns true meanwhile, it stops early and gives an
// empty list.
QList<QString> sorted(const QList<QString>& entries, SortKey key,
                      const std::atomic<bool>* cancelled = nullptr);

QList<QString> reversed(QList<QString> entries);

// For each position in turn, a swap with any position of the whole list.
QList<QString> shuffled(QList<QString> entries, std::mt19937& random);

// Later copies of an entry (the same text exactly) go; the first stays.
QList<QString> withoutDuplicates(const QList<QString>& entries);

// Rows of the entries that name a file which is not there (stream addresses always are).
QList<qsizetype> missingFileRows(const QList<QString>& entries,
                                 const std::function<bool(const QString&)>& fileExists);

} // namespace qor::listediting
