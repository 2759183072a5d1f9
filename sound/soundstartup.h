#pragma once

#include <QString>
#include <optional>

namespace qor {

class IniFile;
class SoundLibrary;

struct SoundStartupFailure {
    QString caption;
    QString text;
};

// The player's first step with sound: the version check, then the output, device and mixing
// rate the settings name. A failure is for the user to read before the program ends.
std::optional<SoundStartupFailure> startSound(SoundLibrary& library, const IniFile& settings);

} // namespace qor
