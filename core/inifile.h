#pragma once

#include "core/settingkeys.h"

#include <QString>
#include <QStringList>

namespace qor {

class IniDocument;

// One INI file on disk. Nothing is cached: every read parses the file as it is now and every
// write replaces it at once (a temporary file in the same folder, then a rename), so several
// IniFile objects, in this process or another, always see each other's writes. Reads take
// their default at the call site; a missing file, section or key, or a value of the wrong
// type, reads as that default. Writes that cannot reach the disk return false and change
// nothing.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;

    QString readString(QStringView section, QStringView key, const QString& defaultValue) const;
    int readInteger(QStringView section, QStringView key, int defaultValue) const;
    // Any non-zero integer is true.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;
    // For values used as an index: anything outside [min, max] reads as the default.
    int readIntegerInRange(QStringView section, QStringView key, int defaultValue, int min,
                           int max) const;
    bool sectionExists(QStringView section) const;
    bool valueExists(QStringView section, QStringView key) const;
    QStringList readSection(QStringView section) const;

    bool writeString(QStringView section, QStringView key, QStringView value);
    bool writeInteger(QStringView section, QStringView key, int value);
    bool writeBool(QStringView section, QStringView key, bool value);
    bool deleteKey(QStringView section, QStringView key);
    bool eraseSection(QStringView section);

    // The same, for the keys of QOR.ini (settingkeys.h).
    QString readString(SettingKey key, const QString& defaultValue) const {
        return readString(key.section, key.name, defaultValue);
    }
    int readInteger(SettingKey key, int defaultValue) const {
        return readInteger(key.section, key.name, defaultValue);
    }
    bool readBool(SettingKey key, bool defaultValue) const {
        return readBool(key.section, key.name, defaultValue);
    }
    int readIntegerInRange(SettingKey key, int defaultValue, int min, int max) const {
        return readIntegerInRange(key.section, key.name, defaultValue, min, max);
    }
    bool valueExists(SettingKey key) const { return valueExists(key.section, key.name); }
    bool writeString(SettingKey key, QStringView value) {
        return writeString(key.section, key.name, value);
    }
    bool writeInteger(SettingKey key, int value) {
        return writeInteger(key.section, key.name, value);
    }
    bool writeBool(SettingKey key, bool value) { return writeBool(key.section, key.name, value); }
    bool deleteKey(SettingKey key) { return deleteKey(key.section, key.name); }

    // The whole file, to change and save again. A file that exists but cannot be read gives
    // an IniDocument::unreadable(), which reads as empty and which save refuses.
    IniDocument load() const;
    // False, changing nothing, for a document whose file could not be read.
    bool save(const IniDocument& document);

private:
    template <typename Edit> bool update(Edit&& edit);

    QString m_path;
};

} // namespace qor
