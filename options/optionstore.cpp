#include "options/optionstore.h"

#include "core/config.h"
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

} // namespace qor::options
