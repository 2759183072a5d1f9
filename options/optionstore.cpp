/*
 * Writes option changes to QOR.ini, but only when the program folder can be written; writable() is
 * checked first, so a read-only folder touches nothing and the result is false.
 */
#include "options/optionstore.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/programfolder.h"

namespace qor::options {

namespace {

bool writable() {
    return !ProgramFolder::current().isReadOnly();
}

} // namespace

bool store(SettingKey key, int value) {
    return writable() && config().writeInteger(key, value);
}

bool store(SettingKey key, bool value) {
    return writable() && config().writeBool(key, value);
}

bool store(SettingKey key, const QString& value) {
    return writable() && config().writeString(key, value);
}

bool store(const QList<std::pair<SettingKey, bool>>& values) {
    if (!writable())
        return false;
    // One load and one save for the whole list; an empty list still rewrites the file.
    IniFile file = config();
    IniDocument document = file.load();
    for (const auto& [key, value] : values)
        document.setValue(key, value ? u"1" : u"0");
    return file.save(document);
}

} // namespace qor::options
