/*
 * Reads sets of file icons from zip archives or folders and finds them in the "Icons" data
 * folders. fromZip and load filter what they read and keep it within size limits. They then pass
 * each candidate to take, which accepts only the names 0 to 4 with an svg or png suffix and
 * content that fits the suffix. iconLibraryNames lists what the search path offers, and
 * findIconLibrary turns a setting into one path.
 */
#include "platform/iconlibrary.h"

#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <zip.h>

namespace qor {

namespace {

// Deleters for unique_ptr; discarding the archive closes it without writing anything back.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

constexpr char kIcons[] = "Icons";

bool isPng(const QByteArray& bytes) {
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

bool looksLikeSvg(const QByteArray& bytes) {
    // A loose check: any bytes that contain an svg tag pass.
    return bytes.contains("<svg");
}

// At most limit bytes; nothing when the file holds more or cannot be read.
std::optional<QByteArray> readLimited(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte past the limit is what tells a file of exactly limit bytes from a longer
    // one.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

bool isLibraryName(const QFileInfo& entry) {
    return entry.isDir() || entry.suffix().compare(u"zip", Qt::CaseInsensitive) == 0;
}

// A name in a folder regardless of case, as settings brought from Windows may spell it.
QString findIn(const QDir& folder, const QString& name) {
    // An exact match is tried first; the case-insensitive scan returns the first entry in listing
    // order.
    if (QFileInfo::exists(folder.filePath(name)))
        return folder.filePath(name);
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

} // namespace

bool IconLibrary::take(const QString& name, const QByteArray& bytes) {
    // For example, "3.SVG" matches with index 3 and counts as a drawing, while "5.png" and
    // "03.png" do not match.
    static const QRegularExpression pattern(QStringLiteral("^([0-4])\\.(svg|png)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    const bool svg = match.captured(2).compare(u"svg", Qt::CaseInsensitive) == 0;
    if (svg ? !looksLikeSvg(bytes) : !isPng(bytes))
        return false;
    // Once a slot holds an SVG, nothing replaces it; a PNG in a slot gives way to any later
    // accepted icon.
    std::optional<Icon>& slot = m_icons[match.captured(1).toInt()];
    // A drawing scales to every size the desktop asks for: it wins over a picture.
    if (slot && slot->svg)
        return false;
    slot = Icon{bytes, svg};
    return true;
}

IconLibrary IconLibrary::fromZip(const QByteArray& archive) {
    IconLibrary library;
    // An empty or oversized archive gives an empty library without calling libzip.
    if (archive.isEmpty() || archive.size() > kMaxArchiveBytes)
        return library;
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &zipError);
    if (!source) {
        zip_error_fini(&zipError);
        return library;
    }
    // On success the archive owns the buffer source; only when opening fails must the source be
    // freed here.
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    zip_error_fini(&zipError);
    if (!zip) {
        zip_source_free(source);
        return library;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // Only a handful of names can be icons: a huge directory is not a library.
    if (count < 0 || count > 256)
        return library;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(zip.get(), zip_uint64_t(i), 0);
        if (!rawName)
            continue;
        const QString name = QString::fromUtf8(rawName);
        if (name.size() != 5 || name.front() < u'0' || name.front() > u'4')
            continue;
        std::unique_ptr<zip_file_t, FileCloser> entry(
            zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
        if (!entry)
            continue;
        // The stated size is only a claim: at most one byte more than allowed is ever read.
        QByteArray bytes;
        char buffer[16 * 1024];
        bool whole = true;
        for (;;) {
            const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
            if (got < 0 || bytes.size() + got > kMaxIconBytes) {
                whole = false;
                break;
            }
            if (got == 0)
                break;
            bytes.append(buffer, qsizetype(got));
        }
        // An entry that failed to read or grew past the icon limit is dropped whole and never kept
        // in part.
        if (whole)
            library.take(name, bytes);
    }
    return library;
}

IconLibrary IconLibrary::load(const QString& path) {
    const QFileInfo info(path);
    // In a folder only five-character file names can be icons; they are read in name order, each
    // capped at the icon limit. Any other path is read as zip bytes, up to the archive limit.
    if (info.isDir()) {
        IconLibrary library;
        const QDir folder(path);
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            if (name.size() == 5)
                if (const auto bytes = readLimited(folder.filePath(name), kMaxIconBytes))
                    library.take(name, *bytes);
        return library;
    }
    if (const auto bytes = readLimited(path, kMaxArchiveBytes))
        return fromZip(*bytes);
    return {};
}

const std::optional<IconLibrary::Icon>& IconLibrary::icon(int index) const {
    static const std::optional<Icon> none;
    // An index outside 0 to 4 gets a shared empty optional, so callers can always take a
    // reference.
    return index >= 0 && index < kIconCount ? m_icons[size_t(index)] : none;
}

bool IconLibrary::isEmpty() const {
    for (const auto& icon : m_icons)
        if (icon)
            return false;
    return true;
}

QStringList iconLibraryNames() {
    QStringList names;
    for (const QString& path : ProgramFolder::current().searchPath(QLatin1String(kIcons))) {
        const QDir folder(path);
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (!isLibraryName(entry))
                continue;
            // Names are compared without case, so the first folder in the search path that offers
            // a name keeps it.
            if (!names.contains(entry.fileName(), Qt::CaseInsensitive))
                names << entry.fileName();
        }
    }
    return names;
}

QString findIconLibrary(const QString& iconLib) {
    // Names with a slash, and the dot names, are refused, so a setting only names entries inside
    // the Icons folders.
    if (iconLib.isEmpty() || iconLib.contains(u'/') || iconLib == u"." || iconLib == u"..")
        return {};
    QStringList candidates{iconLib};
    // For example, "qor_vista.dll" looks for "qor_vista.zip" and then for an entry named
    // "qor_vista"; other names are looked for as given.
    if (iconLib.endsWith(u".dll", Qt::CaseInsensitive)) {
        const QString base = iconLib.chopped(4);
        candidates = {base + QStringLiteral(".zip"), base};
    }
    for (const QString& path : ProgramFolder::current().searchPath(QLatin1String(kIcons))) {
        const QDir folder(path);
        for (const QString& name : candidates) {
            const QString found = findIn(folder, name);
            // Only a folder or a .zip match counts; any other file of that name is passed over,
            // and the search goes on.
            if (!found.isEmpty() && isLibraryName(QFileInfo(found)))
                return found;
        }
    }
    return {};
}

} // namespace qor
