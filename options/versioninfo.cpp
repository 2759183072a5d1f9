/*
 * Parses the update server's version file into a VersionInfo and stops at the first value that is
 * missing or outside its bound. The bytes are decoded as an INI document. The Version section
 * gives the build and description, the Changes section gives numbered lines, and each section
 * whose name begins with "Download " gives one package. On failure the result is empty and, when a
 * pointer is given, error names the failed rule; on success error is set to None.
 */
#include "options/versioninfo.h"

#include "core/inidocument.h"

namespace qor::update {

namespace {

// Records why parsing stopped, when the caller asked, and gives the empty result that every
// failure returns.
std::optional<VersionInfo> fail(VersionInfo::Error* error, VersionInfo::Error what) {
    if (error)
        *error = what;
    return std::nullopt;
}

// A whole decimal number from min to max, digits only: no sign, blanks or hexadecimal.
std::optional<qint64> number(const std::optional<QString>& text, qint64 min, qint64 max) {
    // At most twelve digits keep toLongLong() far from overflow, so the bounds check sees the true
    // value. "0007" passes as 7, while "+7", " 7" or "1e3" fail the digit test.
    if (!text || text->isEmpty() || text->size() > 12)
        return std::nullopt;
    for (const QChar c : *text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint64 value = text->toLongLong();
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

// Needs exactly 64 hexadecimal digits, in either case, and gives the 32 raw bytes that the
// download's hash result is compared with.
std::optional<QByteArray> sha256(const std::optional<QString>& text) {
    if (!text || text->size() != 64)
        return std::nullopt;
    for (const QChar c : *text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    return QByteArray::fromHex(text->toLatin1());
}

constexpr QStringView kDownloadPrefix = u"Download ";

} // namespace

std::optional<VersionInfo> VersionInfo::parse(const QByteArray& bytes, Error* error) {
    if (bytes.size() > kMaxFileBytes)
        return fail(error, Error::TooLarge);
    const IniDocument document = IniDocument::decode(bytes);
    VersionInfo info;

    // The upper bound lies below the int range, so the cast on the next line loses nothing.
    const auto build = number(document.value(u"Version", u"Build"), 1, kMaxBuild);
    if (!build)
        return fail(error, Error::BadBuild);
    info.build = int(*build);

    // The description is checked after trimming, so a blank one counts as missing.
    info.description = document.value(u"Version", u"Description").value_or(QString()).trimmed();
    if (info.description.isEmpty() || info.description.size() > kMaxTextChars)
        return fail(error, Error::NoDescription);

    // Numbered from 1; the first missing number ends the list.
    for (int line = 1;; ++line) {
        const auto change = document.value(u"Changes", QString::number(line));
        if (!change)
            break;
        // Keys 1 to 200 pass, but a key 201 fails the file. Length is checked before trimming.
        // Keys 1, 2 and 4 keep only 1 and 2.
        if (line > kMaxChanges || change->size() > kMaxTextChars)
            return fail(error, Error::BadChanges);
        info.changes << change->trimmed();
    }

    // The prefix is matched regardless of case, and the rest of the name, trimmed, is the
    // architecture. A seventeenth such section fails the whole file rather than being dropped.
    for (const QString& section : document.sections()) {
        if (!section.startsWith(kDownloadPrefix, Qt::CaseInsensitive))
            continue;
        if (info.downloads.size() == kMaxDownloads)
            return fail(error, Error::BadDownload);
        Download download;
        download.architecture = section.mid(kDownloadPrefix.size()).trimmed();
        download.url = document.value(section, u"Url").value_or(QString()).trimmed();
        const auto size = number(document.value(section, u"Size"), 1, kMaxPackageBytes);
        const auto hash = sha256(document.value(section, u"SHA256"));
        if (download.architecture.isEmpty() || download.url.isEmpty() ||
            download.url.size() > kMaxUrlChars || !size || !hash)
            return fail(error, Error::BadDownload);
        download.size = *size;
        download.sha256 = *hash;
        info.downloads << download;
    }

    if (error)
        *error = Error::None;
    return info;
}

// The pointer points into downloads, so it stays valid only as long as this VersionInfo is
// unchanged.
const VersionInfo::Download* VersionInfo::downloadFor(QStringView architecture) const {
    for (const Download& download : downloads)
        if (download.architecture.compare(architecture, Qt::CaseInsensitive) == 0)
            return &download;
    return nullptr;
}

} // namespace qor::update
