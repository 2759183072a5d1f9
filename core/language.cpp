/*
 * Reads the texts and descriptions of language files, which are INI documents found through
 * ProgramFolder's Language search path. It also keeps a process-wide record of whether any
 * language file exists and whether the current one does. The current file is the one
 * Language/Current in QOR.ini names. Each LanguageFile parses its file once at construction and
 * answers lookups from that copy. The presence record is stored with setLanguagePresence and read
 * back through languagePresence.
 */
#include "core/language.h"

#include "core/config.h"
#include "core/programfolder.h"

#include <QDir>

namespace qor {

namespace {

constexpr auto kLanguageFolder = QLatin1StringView("Language");

// A 16 x 13, 24-bit BMP: a grey globe on white, for languages without a flag of their own.
constexpr char kBuiltInIconHex[] =
#include "core/builtinlanguageicon.inc"
    ;

LanguagePresence& presence() {
    static LanguagePresence value;
    return value;
}

} // namespace

LanguageFile::LanguageFile()
    : LanguageFile(currentPath()) {}

LanguageFile::LanguageFile(const QString& path)
    : m_document(path.isEmpty() ? IniDocument() : IniFile(path).load()) {}

QString LanguageFile::text(const TextKey& key) const {
    // The section is converted from Latin-1, and the key and the default text from UTF-8.
    const auto value =
        m_document.value(QString::fromLatin1(key.section), QString::fromUtf8(key.key));
    return value ? *value : QString::fromUtf8(key.defaultText);
}

QString LanguageFile::currentName() {
    return config().readString(setting::Language::Current, QStringLiteral("Russian.lng"));
}

QString LanguageFile::currentPath() {
    return ProgramFolder::current().findDataFile(kLanguageFolder, currentName());
}

QString uiText(const TextKey& key) {
    return LanguageFile().text(key);
}

LanguagePresence detectLanguages() {
    LanguagePresence found;
    // The search stops at the first Language folder holding a *.lng entry. Later folders are not
    // examined.
    for (const QString& folder : ProgramFolder::current().searchPath(kLanguageFolder)) {
        const QDir dir(folder, QStringLiteral("*.lng"), QDir::NoSort,
                       QDir::Files | QDir::Hidden | QDir::System);
        if (!dir.isEmpty()) {
            found.languagesPresent = true;
            break;
        }
    }
    // Without any language file, the current one counts as absent without a lookup.
    found.currentLanguagePresent = found.languagesPresent && !LanguageFile::currentPath().isEmpty();
    return found;
}

const LanguagePresence& languagePresence() {
    return presence();
}

void setLanguagePresence(const LanguagePresence& value) {
    presence() = value;
}

QByteArray decodeHexBytes(QStringView hex) {
    const auto nibble = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            return u - u'0';
        }
        if (u >= u'a' && u <= u'f') {
            return u - u'a' + 10;
        }
        if (u >= u'A' && u <= u'F') {
            return u - u'A' + 10;
        }
        return -1;
    };
    // "4D2a" gives the bytes 0x4D and 0x2A. "4D2" (odd length) and "4G" (a non-digit) both give an
    // empty array.
    if (hex.size() % 2 != 0) {
        return {};
    }
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = nibble(hex[2 * i]);
        const int low = nibble(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return bytes;
}

QImage builtInLanguageIcon() {
    return QImage::fromData(decodeHexBytes(QString::fromLatin1(kBuiltInIconHex)), "BMP");
}

LanguageInfo readLanguageInfo(const QString& path) {
    const IniDocument document = IniFile(path).load();
    const QString unknown = QStringLiteral("Unknown");
    LanguageInfo info;
    info.language = document.value(u"AboutLang", u"Language").value_or(QString());
    // A missing or empty Language reads as "Unknown". Author and Version become "Unknown" only
    // when missing, and an empty value stays empty.
    if (info.language.isEmpty()) {
        info.language = unknown;
    }
    info.author = document.value(u"AboutLang", u"Author").value_or(unknown);
    info.version = document.value(u"AboutLang", u"Version").value_or(unknown);
    const QString icon = document.value(u"AboutLang", u"Icon").value_or(QString());
    if (!icon.isEmpty()) {
        info.icon = QImage::fromData(decodeHexBytes(icon), "BMP");
    }
    // Covers a missing Icon key as well as text that is not hex or not a BMP, since decoding those
    // yields a null image.
    if (info.icon.isNull()) {
        info.icon = builtInLanguageIcon();
    }
    return info;
}

} // namespace qor
