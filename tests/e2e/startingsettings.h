#pragma once

// The settings a first start creates, as the tests that read the player's files start it on:
// English texts, no fading, and the test's own values.
#include "core/config.h"
#include "core/inidocument.h"
#include "core/inifile.h"

#include <QString>
#include <initializer_list>

namespace qor::test {

struct SettingValue {
    QStringView section;
    QStringView key;
    QString value;
};

inline bool writeStartingSettings(const QString& path, std::initializer_list<SettingValue> values) {
    IniFile file(path);
    if (!writeDefaultConfig(file))
        return false;
    IniDocument settings = file.load();
    settings.setValue(u"Language", u"Current", u"English.lng");
    settings.setValue(u"Fading effect", u"General", u"0");
    for (const SettingValue& value : values)
        settings.setValue(value.section, value.key, value.value);
    return file.save(settings);
}

} // namespace qor::test
