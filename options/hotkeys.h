#pragma once

#include "core/texts.h"

#include <QString>
#include <QStringView>
#include <Qt>
#include <optional>
#include <span>

// The player's keyboard commands: the table of actions with their settings keys, captions and
// default keys; key texts ("Shift+Ctrl+A") and their reading back; Qt's keys as the Windows
// virtual-key codes the settings store. A binding is the key code plus 0x2000 for Shift,
// 0x4000 for Ctrl and 0x8000 for Alt; 0 is no key and never matches.
namespace qor {
class IniDocument;
}

namespace qor::hotkeys {

enum class Action {
    Play,
    PlayPause,
    Stop,
    NextTrack,
    PrevTrack,
    VolUp,
    VolDown,
    Mute,
    StayOnTop,
    HideInTray,
    ChangeVis,
    OneTrack,
    RepeatTrack,
    RepeatPls,
    Random,
    TimeShiftPlus,
    TimeShiftMinus,
    OpenFile,
    OpenFolder,
    OpenURL,
    OpenPls,
    TrackInfo,
    SortArtist,
    SortTitle,
    SortTime,
    SortFileName,
    SortFormat,
    SortBitrate,
    SortSamplerate,
    SortMonoStereo,
    InvertPls,
    ShufflePls,
    MoveUp,
    MoveDown,
    DelSelected,
    ClearPls,
    DelMissing,
    DelDuplicates,
    DelFromHard,
    SelAllTracks,
    DelSelection,
    InvSelection,
    QueueManager,
    AddToQueue,
    DelFromQueue,
    ClearQueue,
    ShowHidePls,
    Options
};
inline constexpr int kActionCount = 48;

struct ActionRow {
    Action action;
    const char* settingsKey; // under [HotKeys] (and [QORRC])
    TextKey caption;
    int defaultKey;
};
// In the rows of the key page.
std::span<const ActionRow> actions();
const ActionRow& row(Action action);

inline constexpr int kShift = 0x2000;
inline constexpr int kCtrl = 0x4000;
inline constexpr int kAlt = 0x8000;

// The binding of an action in QOR.ini, read now, with the table's default; a value that is
// not a number reads as the default.
int binding(Action action);
int binding(Action action, const IniDocument& settings);

// "Shift+Ctrl+A", "BkSp", "F12"; empty when the key has no name.
QString keyText(int shortcut);
// The lowest key code whose name matches, with the modifiers of the prefixes; 0 for none.
int shortcutFromText(QStringView text);

// The virtual-key code of a Qt key (keypad digits 96-105 when keypad is set); 0 when the key
// has none, and for Shift, Ctrl and Alt on their own.
int virtualKey(int qtKey, bool keypad = false);
// A key press as a binding: the key's code and the held modifiers.
int shortcutOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The first action, in the key dispatch's order, bound to shortcut; the time-shift actions are
// not dispatched here (they seek after the dispatch). Nothing for 0.
std::optional<Action> dispatchedAction(int shortcut);
std::optional<Action> dispatchedAction(int shortcut, const IniDocument& settings);

} // namespace qor::hotkeys
