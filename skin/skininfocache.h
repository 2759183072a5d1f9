#pragma once

#include "skin/skindefinition.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

namespace qor::skin {

// What the skin list shows of a package that is not the current skin: its author, version
// and description, and its teaser picture. Opening a package unzips it whole, far too slow
// for a list that repaints while it scrolls, so each file is read once and read again only
// when it changed on disk (another size or modification time).
class SkinInfoCache {
public:
    struct Info {
        SkinDefinition definition; // GLOBALINFO only; empty for a file that is no package
        QImage teaser;             // null when the package has none
    };

    // The package at path as it is now.
    const Info& info(const QString& path);
    // How often a package was actually opened (for the tests and benchmarks).
    int reads() const { return m_reads; }

private:
    struct Entry {
        QDateTime modified;
        qint64 size = -1;
        Info info;
    };
    QHash<QString, Entry> m_entries;
    int m_reads = 0;
};

} // namespace qor::skin
