// The big playlist both list benchmarks work on: a collection as people have them, with artists of
// many albums, Latin and Cyrillic names, mostly MP3 of a few bit rates, some OGG, WAV and streams;
// `distinct` files, each in the list about entries / distinct times, scattered as a list that
// was added to folder by folder over the years is.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>

namespace qor::bench {

struct ListSize {
    int entries = 1'000'000;
    int distinct = 10'000;
};

// Takes --entries=N and --distinct=M out of the arguments, leaving the others.
inline ListSize takeListSize(int& argc, char** argv) {
    ListSize size;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--entries=", 10) == 0)
            size.entries = std::atoi(argv[i] + 10);
        else if (std::strncmp(argv[i], "--distinct=", 11) == 0)
            size.distinct = std::atoi(argv[i] + 11);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    size.entries = std::max(size.entries, 1);
    size.distinct = std::clamp(size.distinct, 1, size.entries);
    return size;
}

inline QString makeLine(int i, std::mt19937& random) {
    const std::array<const char*, 6> bitRates = {"128", "192", "256", "320", "160", "1411"};
    const std::array<const char*, 3> rates = {"44,1", "48", "22,05"};
    const int artist = int(random() % 3000);
    const QString artistName = artist % 5 == 0 ? QStringLiteral("Исполнитель %1").arg(artist)
                                               : QStringLiteral("Artist %1").arg(artist);
    const QString title = QStringLiteral("Song number %1 of the album").arg(i);
    const QString folder =
        QStringLiteral("/home/user/Music/%1/Album %2/").arg(artistName).arg(i % 37);
    const int kind = int(random() % 100);
    const QString time = QStringLiteral("%1:%2")
                             .arg(random() % 12, 2, 10, QLatin1Char('0'))
                             .arg(random() % 60, 2, 10, QLatin1Char('0'));
    if (kind < 86)
        return QStringList{folder + QStringLiteral("%1 - %2.mp3").arg(i % 20).arg(title),
                           artistName,
                           title,
                           time,
                           QString::fromLatin1(bitRates[random() % 5]),
                           QString::fromLatin1(rates[random() % 3]),
                           random() % 4 ? QStringLiteral("Joint Stereo") : QStringLiteral("Stereo")}
            .join(u'|');
    if (kind < 94)
        return folder + QStringLiteral("%1.ogg|||00:00|||").arg(title);
    if (kind < 98)
        return folder + QStringLiteral("%1.wav|||%2|1411|44,1|Stereo").arg(title, time);
    return QStringLiteral("http://radio%1.example:8000/live|Radio %1||00:00|128|44,1|Stereo")
        .arg(i);
}

// Every distinct line the same number of times (give or take one), in a random order. Copies of
// a line share its text, as the lines of a loaded file do.
inline QList<QString> makeEntries(ListSize size) {
    std::mt19937 random(2026);
    QList<QString> lines;
    lines.reserve(size.distinct);
    for (int i = 0; i < size.distinct; ++i)
        lines.append(makeLine(i, random));
    QList<QString> entries;
    entries.reserve(size.entries);
    for (int i = 0; i < size.entries; ++i)
        entries.append(lines[i % size.distinct]);
    std::shuffle(entries.begin(), entries.end(), random);
    return entries;
}

} // namespace qor::bench
