#pragma once

#include <QString>

namespace qor {

class TForm4;
struct OptionsContext;

// Makes fileName (a file of the Language folders, without folder) the player's language: it
// is stored as Language/Current (except on a read-only medium, where the language stays as it
// was), Qt's own dialogs follow, and every open window takes its texts from it at once.
// options may be null (no options window to re-text).
void switchLanguage(const QString& fileName, const OptionsContext& context, TForm4* options);

// Every open window re-reads its texts from the current language file: the main window (or,
// in the tray, what the tray reaches: its menu and panel), the information windows, the queue
// manager, the options window with its open groups built anew, the playlist window and About.
// A window hidden and shown for it comes back where it was.
void retextOpenWindows(const OptionsContext& context, TForm4* options);

} // namespace qor
