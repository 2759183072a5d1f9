#pragma once

#include "core/inifile.h"

class QLocale;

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
// The same for a desktop in that locale (the one above takes the desktop's own): outside
// Russian the new file names English.lng as its language when that file is at hand.
bool createConfigIfMissing(IniFile& file, const QLocale& desktop);
// The language file a first run chooses for a desktop in that locale.
QString firstRunLanguage(const QLocale& desktop);

} // namespace qor
