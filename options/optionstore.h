#pragma once

#include "core/settingkeys.h"

#include <QList>
#include <QString>
#include <utility>

namespace qor::options {

// What a page of the options window does with a change: it is written to QOR.ini at once,
// except when the player runs from a read-only medium, where the change only takes effect.
// Each returns whether the value reached the file.
bool store(SettingKey key, int value);
bool store(SettingKey key, bool value);
bool store(SettingKey key, const QString& value);
// Several switches of one change, written together in one rewrite of the file.
bool store(const QList<std::pair<SettingKey, bool>>& values);

} // namespace qor::options
