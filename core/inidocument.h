#pragma once

#include "core/settingkeys.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

// The text of an INI file, held as its lines so that a rewrite keeps comments, order and
// everything it does not touch. Section and key names compare without regard to case; the
// first occurrence of a duplicated section or key is the one that counts.
class IniDocument {
public:
    IniDocument() = default;

    static IniDocument decode(const QByteArray& bytes);
    QByteArray encode() const;

    // The text of a file that exists but could not be read (too many open files, an I/O
    // error, no permission): it reads as empty, keeps this mark through every change and
    // IniFile::save refuses it, so a failed read never replaces a file with a few keys.
    static IniDocument unreadable();
    bool isUnreadable() const { return m_unreadable; }

    std::optional<QString> value(QStringView section, QStringView key) const;
    // The value as a decimal integer; defaultValue when it is missing or not a number.
    int integer(QStringView section, QStringView key, int defaultValue) const;
    // IniFile's reads (see there), on a document in hand: several values from one parse.
    QString readString(QStringView section, QStringView key, const QString& defaultValue) const {
        return value(section, key).value_or(defaultValue);
    }
    bool readBool(QStringView section, QStringView key, bool defaultValue) const {
        return integer(section, key, defaultValue ? 1 : 0) != 0;
    }
    int readIntegerInRange(QStringView section, QStringView key, int defaultValue, int min,
                           int max) const {
        const int number = integer(section, key, defaultValue);
        return number < min || number > max ? defaultValue : number;
    }
    bool hasSection(QStringView section) const;
    QStringList sections() const;
    QStringList keys(QStringView section) const;

    // Returns false, changing nothing, for names an INI line cannot hold. Line breaks in a
    // value become blanks: a value is one line.
    bool setValue(QStringView section, QStringView key, QStringView value);
    void removeKey(QStringView section, QStringView key);
    void removeSection(QStringView section);

    // The same, for the keys of QOR.ini (settingkeys.h).
    std::optional<QString> value(SettingKey key) const { return value(key.section, key.name); }
    int integer(SettingKey key, int defaultValue) const {
        return integer(key.section, key.name, defaultValue);
    }
    QString readString(SettingKey key, const QString& defaultValue) const {
        return readString(key.section, key.name, defaultValue);
    }
    int readInteger(SettingKey key, int defaultValue) const {
        return integer(key.section, key.name, defaultValue);
    }
    bool readBool(SettingKey key, bool defaultValue) const {
        return readBool(key.section, key.name, defaultValue);
    }
    int readIntegerInRange(SettingKey key, int defaultValue, int min, int max) const {
        return readIntegerInRange(key.section, key.name, defaultValue, min, max);
    }
    bool setValue(SettingKey key, QStringView value) {
        return setValue(key.section, key.name, value);
    }
    void removeKey(SettingKey key) { removeKey(key.section, key.name); }

    static bool isValidSectionName(QStringView name);
    static bool isValidKeyName(QStringView name);

private:
    struct Range {
        qsizetype header = -1; // index of the "[name]" line
        qsizetype end = 0;     // one past the last line of the section
    };
    std::optional<Range> findSection(QStringView section) const;
    qsizetype findKey(const Range& range, QStringView key) const;

    QStringList m_lines;
    bool m_utf8Bom = false;
    bool m_crlf = false;
    bool m_unreadable = false;
};

} // namespace qor
