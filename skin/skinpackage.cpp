/*
 * Reads a skin package from a file or from memory into a table of its files, keyed by lower-case
 * name, and refuses archives that break its limits. open checks that the file can be read and is
 * not too large, then hands its bytes to fromBytes. fromBytes opens them with libzip, checks each
 * entry's name and capped size, and keeps the files in a package. fromFiles builds the same kind
 * of package from files already in memory. A package without skin.ini is refused on either path.
 */
#include "skin/skinpackage.h"

#include <QFile>
#include <memory>
#include <zip.h>

namespace qor::skin {

namespace {

struct ArchiveCloser {
    // zip_discard closes the archive without writing anything back, which suits an archive opened
    // read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A name that stays inside the package: relative, no "..", no empty or "." parts.
bool isSafeName(const QString& name) {
    // A NUL would cut the name short wherever it is used as a C string.
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    QString path = name;
    // Backslashes count as separators too, so "img\..\x" is checked as "img/../x" and refused.
    path.replace(u'\\', u'/');
    // A leading "/" or a drive letter such as "C:" makes the name absolute.
    if (path.startsWith(u'/') || (path.size() > 1 && path[1] == u':'))
        return false;
    if (path.endsWith(u'/'))
        path.chop(1); // a folder entry
    // After a folder entry's one trailing slash is dropped, any empty part is refused: "a/" passes
    // as "a", but "a//" becomes "a/" and fails.
    for (const QStringView part : QStringView(path).split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return true;
}

// Sets the caller's error code when one was asked for, then gives the empty result, so every
// refusal ends in a single return.
std::optional<SkinPackage> fail(SkinPackage::Error* error, SkinPackage::Error what) {
    if (error)
        *error = what;
    return std::nullopt;
}

} // namespace

std::optional<SkinPackage> SkinPackage::open(const QString& path, Error* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.isReadable())
        return fail(error, Error::NotReadable);
    if (file.size() > kMaxArchiveBytes)
        return fail(error, Error::TooLarge);
    // Reading one byte past the limit lets fromBytes catch a file that grew after the size check.
    return fromBytes(file.read(kMaxArchiveBytes + 1), error);
}

std::optional<SkinPackage> SkinPackage::fromBytes(const QByteArray& archive, Error* error) {
    if (archive.size() > kMaxArchiveBytes)
        return fail(error, Error::TooLarge);
    // An empty input is refused as not a zip before libzip is asked.
    if (archive.isEmpty()) // libzip takes no bytes for an empty archive
        return fail(error, Error::NotAZip);
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &zipError);
    if (!source)
        return fail(error, Error::NotAZip);
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    zip_error_fini(&zipError);
    // When the open fails the source still belongs to this function and must be freed here. Once
    // the open succeeds the archive owns it.
    if (!zip) {
        zip_source_free(source);
        return fail(error, Error::NotAZip);
    }

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // A negative count means libzip could not count the entries.
    if (count < 0 || count > kMaxFiles)
        return fail(error, Error::TooLarge);
    SkinPackage package;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME))
            return fail(error, Error::NotAZip);
        const QString name = QString::fromUtf8(stat.name);
        if (!isSafeName(name))
            return fail(error, Error::BadName);
        if (name.endsWith(u'/'))
            continue;
        // The stated size is only a claim: at most one byte more than allowed is ever read.
        const qint64 limit = std::min(kMaxFileBytes, kMaxTotalBytes - total);
        std::unique_ptr<zip_file_t, FileCloser> entry(
            zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
        if (!entry)
            return fail(error, Error::NotAZip);
        QByteArray bytes;
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
            if (got < 0)
                return fail(error, Error::NotAZip);
            if (got == 0)
                break;
            if (bytes.size() + got > limit)
                return fail(error, Error::TooLarge);
            bytes.append(buffer, qsizetype(got));
        }
        // The total counts only bytes actually read, never the sizes the archive states.
        total += bytes.size();
        package.m_names.append(name);
        package.m_files.insert(name.toLower(), bytes);
    }
    // The lookup uses the lower-case key, so "Skin.INI" in the archive satisfies it.
    if (!package.m_files.contains(QStringLiteral("skin.ini")))
        return fail(error, Error::NoSkinIni);
    if (error)
        *error = Error::None;
    return package;
}

// No name, size or count limits apply here. As in fromBytes, a later name that matches an earlier
// one when lower-cased replaces its bytes in the table, while both stay in the name list.
std::optional<SkinPackage> SkinPackage::fromFiles(const Files& files) {
    SkinPackage package;
    for (const auto& [name, bytes] : files) {
        package.m_names.append(name);
        package.m_files.insert(name.toLower(), bytes);
    }
    if (!package.m_files.contains(QStringLiteral("skin.ini")))
        return std::nullopt;
    return package;
}

std::optional<QByteArray> SkinPackage::file(const QString& name) const {
    // The name is lower-cased to match the keys.
    const auto found = m_files.constFind(name.toLower());
    if (found == m_files.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace qor::skin
