/*
 * Binds one file path to IniDocument. Each read loads and parses the whole file afresh. Each write
 * goes through update, which reads the file, applies one edit and saves the result with
 * saveAtomically. A file that exists but cannot be read stops any write before the edit.
 */
#include "core/inifile.h"

#include "core/atomicsave.h"
#include "core/inidocument.h"

#include <QFile>
#include <QFileInfo>

namespace qor {

namespace {

// Nothing when the file exists but cannot be read, in part or at all; an empty document when
// there is no file.
std::optional<IniDocument> read(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // readAll can fail part way through. A partial read counts as no read, so a truncated
        // document is never written back.
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            return std::nullopt;
        }
        return IniDocument::decode(bytes);
    }
    // If the open failed but the file is there (no permission, too many open files), it is
    // unreadable. Otherwise it is new and reads as empty.
    if (file.exists()) {
        return std::nullopt;
    }
    return IniDocument();
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path)) {}

bool IniFile::exists() const {
    return QFileInfo::exists(m_path);
}

IniDocument IniFile::load() const {
    // The unreadable document reads as empty, so every getter falls back to its default.
    return read(m_path).value_or(IniDocument::unreadable());
}

bool IniFile::save(const IniDocument& document) {
    if (document.isUnreadable()) {
        return false;
    }
    return saveAtomically(m_path, document.encode());
}

template <typename Edit> bool IniFile::update(Edit&& edit) {
    // A file that exists but cannot be read must not be replaced by the one key being written.
    std::optional<IniDocument> document = read(m_path);
    // Evaluation stops at the first failure: an unreadable file, a rejected edit (setValue
    // refusing a name) or a failed save each returns false.
    return document && edit(*document) && save(*document);
}

QString IniFile::readString(QStringView section, QStringView key,
                            const QString& defaultValue) const {
    return load().readString(section, key, defaultValue);
}

int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const {
    return load().integer(section, key, defaultValue);
}

bool IniFile::readBool(QStringView section, QStringView key, bool defaultValue) const {
    return load().readBool(section, key, defaultValue);
}

int IniFile::readIntegerInRange(QStringView section, QStringView key, int defaultValue, int min,
                                int max) const {
    return load().readIntegerInRange(section, key, defaultValue, min, max);
}

bool IniFile::sectionExists(QStringView section) const {
    return load().hasSection(section);
}

bool IniFile::valueExists(QStringView section, QStringView key) const {
    return load().value(section, key).has_value();
}

QStringList IniFile::readSection(QStringView section) const {
    return load().keys(section);
}

bool IniFile::writeString(QStringView section, QStringView key, QStringView value) {
    return update([&](IniDocument& doc) { return doc.setValue(section, key, value); });
}

bool IniFile::writeInteger(QStringView section, QStringView key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(QStringView section, QStringView key, bool value) {
    // Stored as "1" or "0". readBool reads any non-zero integer as true.
    return writeString(section, key, value ? u"1" : u"0");
}

bool IniFile::deleteKey(QStringView section, QStringView key) {
    // The edit reports success even when the key is absent, so the file is written again either
    // way and the result is that of the save.
    return update([&](IniDocument& doc) {
        doc.removeKey(section, key);
        return true;
    });
}

bool IniFile::eraseSection(QStringView section) {
    return update([&](IniDocument& doc) {
        doc.removeSection(section);
        return true;
    });
}

} // namespace qor
