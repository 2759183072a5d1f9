#pragma once

#include "core/inifile.h"

namespace qor {

// QOR.ini of the running player. Cheap to make: read values where they are used, with the
// default at the call site, e.g. config().readInteger(setting::Volume::Last, 500).
IniFile config();

// The content of a freshly created QOR.ini, written in one piece; false when it could not be
// written (a read-only medium, a full disk).
bool writeDefaultConfig(IniFile& file);

// On the first run (no QOR.ini yet) writes the defaults; true when it did. On a read-only
// medium nothing is written and the player runs on the read defaults.
bool createConfigIfMissing(IniFile& file);

} // namespace qor
