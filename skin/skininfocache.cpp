/*
 * Keeps the skin list's view of packages current without reopening them. info compares a file's
 * size and modification time with its cached entry. Only on a mismatch does it reopen the package
 * and read its GLOBALINFO words and teaser.
 */
#include "skin/skininfocache.h"

#include "skin/skinpackage.h"

#include <QFileInfo>

namespace qor::skin {

const SkinInfoCache::Info& SkinInfoCache::info(const QString& path) {
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    // operator[] creates a size -1 entry for a new path, so the first call always reads.
    Entry& entry = m_entries[path];
    if (entry.size == size && entry.modified == modified)
        return entry.info;
    // The stamp is stored before the package is opened, so a file that fails to open is not tried
    // again until it changes.
    entry = Entry{modified, size, {}};
    ++m_reads;
    const auto package = SkinPackage::open(path);
    if (!package)
        return entry.info;
    if (auto definition = parseSkinDefinition(package->optionsText())) {
        // The list needs the words only; the sections stay with the skin when it is chosen.
        entry.info.definition.author = definition->author;
        entry.info.definition.version = definition->version;
        entry.info.definition.description = definition->description;
    }
    for (const char* name : {"skin_teaser.bmp", "skin_teaser.png"}) {
        if (const auto bytes = package->file(QString::fromLatin1(name))) {
            // The first teaser file present is taken even if it does not decode; the teaser is
            // then null.
            entry.info.teaser = QImage::fromData(*bytes);
            break;
        }
    }
    return entry.info;
}

} // namespace qor::skin
