#pragma once

#include <QString>
#include <QStringView>

namespace qor::skin {

// A value of a skin's options text (an INI-like list of lines): after the line that is exactly
// "[SECTION]" (the name in upper case), the first line whose first word (delimited by blanks
// and "=") is key gives the text between its first "=" and the next. Empty when there is none.
// The search runs on past the next section line, as skins have always been read.
QString optionsValue(QStringView text, QStringView section, QStringView key);

} // namespace qor::skin
