/*
 * Holds the action table and converts between three forms of a key: Qt's key with its modifiers,
 * the integer binding QOR.ini stores, and the text the key page shows. shortcutOf builds a binding
 * from a press, keyText names it, and shortcutFromText reads a name back by scanning codes through
 * keyName, so keyName alone keeps names and codes in step. binding and dispatchedAction read
 * QOR.ini either afresh or from a document the caller loaded once.
 */
#include "options/hotkeys.h"

#include "core/config.h"
#include "core/inidocument.h"

#include <QHash>
#include <QKeySequence>
#include <array>

namespace qor::hotkeys {

namespace {

using A = Action;
namespace T = texts;

// Must list the actions in the enum's order, because row() indexes this array by the enum value; a
// moved line would hand back another action's key and caption. Defaults are bare key codes with no
// modifier bits, such as 13, which keyName shows as Enter, and 0 leaves the action unbound.
const std::array<ActionRow, kActionCount> kActions{{
    {A::Play, "Play", T::Playlist::Play, 13},
    {A::PlayPause, "Play/Pause", T::Main::PausePlay, 32},
    {A::Stop, "Stop", T::Main::Stop, 8},
    {A::NextTrack, "NextTrack", T::Main::NextTrack, 78},
    {A::PrevTrack, "PrevTrack", T::Main::PreviousTrack, 66},
    {A::VolUp, "VolUp", T::Options::VolUp, 85},
    {A::VolDown, "VolDown", T::Options::VolDown, 89},
    {A::Mute, "Mute", T::HotKeys::Mute, 77},
    {A::StayOnTop, "StayOnTop", T::HotKeys::StayOnTop, 0},
    {A::HideInTray, "HideInTray", T::HotKeys::HideInTray, 0},
    {A::ChangeVis, "ChangeVis", T::HotKeys::ChangeVis, 0},
    {A::OneTrack, "OneTrack", T::HotKeys::OneTrack, 0},
    {A::RepeatTrack, "RepeatTrack", T::HotKeys::RepeatTrack, 0},
    {A::RepeatPls, "RepeatPls", T::HotKeys::RepeatPls, 0},
    {A::Random, "Random", T::HotKeys::Random, 0},
    {A::TimeShiftPlus, "TimeShift+", T::HotKeys::ShiftPlus, 39},
    {A::TimeShiftMinus, "TimeShift-", T::HotKeys::ShiftMinus, 37},
    {A::OpenFile, "OpenFile", T::HotKeys::OpenFile, 0},
    {A::OpenFolder, "OpenFolder", T::HotKeys::OpenFolder, 0},
    {A::OpenURL, "OpenURL", T::HotKeys::OpenURL, 0},
    {A::OpenPls, "OpenPls", T::HotKeys::OpenPls, 0},
    {A::TrackInfo, "TrackInfo", T::HotKeys::TrackInfo, 0},
    {A::SortArtist, "SortArtist", T::HotKeys::SortArtist, 0},
    {A::SortTitle, "SortTitle", T::HotKeys::SortTitle, 0},
    {A::SortTime, "SortTime", T::HotKeys::SortTime, 0},
    {A::SortFileName, "SortFileName", T::HotKeys::SortFileName, 0},
    {A::SortFormat, "SortFormat", T::HotKeys::SortFormat, 0},
    {A::SortBitrate, "SortBitrate", T::HotKeys::SortBitrate, 0},
    {A::SortSamplerate, "SortSamplerate", T::HotKeys::SortSamplerate, 0},
    {A::SortMonoStereo, "SortMonoStereo", T::HotKeys::SortMonoStereo, 0},
    {A::InvertPls, "InvertPls", T::HotKeys::InvertPls, 0},
    {A::ShufflePls, "ShufflePls", T::HotKeys::ShufflePls, 0},
    {A::MoveUp, "MoveUp", T::HotKeys::MoveUp, 0},
    {A::MoveDown, "MoveDown", T::HotKeys::MoveDown, 0},
    {A::DelSelected, "DelSelected", T::HotKeys::DelSelected, 0},
    {A::ClearPls, "ClearPls", T::HotKeys::ClearPls, 0},
    {A::DelMissing, "DelMissing", T::HotKeys::DelMissing, 0},
    {A::DelDuplicates, "DelDuplicates", T::HotKeys::DelDuplicates, 0},
    {A::DelFromHard, "DelFromHard", T::HotKeys::DelFromHard, 0},
    {A::SelAllTracks, "SelAllTracks", T::HotKeys::SelAllTracks, 0},
    {A::DelSelection, "DelSelection", T::HotKeys::DelSelection, 0},
    {A::InvSelection, "InvSelection", T::HotKeys::InvSelection, 0},
    {A::QueueManager, "QueueManager", T::HotKeys::QueueManager, 0},
    {A::AddToQueue, "AddToQueue", T::HotKeys::AddToQueue, 0},
    {A::DelFromQueue, "DelFromQueue", T::HotKeys::DelFromQueue, 0},
    {A::ClearQueue, "ClearQueue", T::HotKeys::ClearQueue, 0},
    {A::ShowHidePls, "ShowHidePls", T::HotKeys::ShowHidePls, 0},
    {A::Options, "Options", T::HotKeys::Options, 0},
}};

// The order key presses are matched in: the first bound action wins. The stay-on-top action
// comes last, so it never takes a key from one of the others.
constexpr std::array kDispatchOrder{
    A::Play,           A::NextTrack,      A::PrevTrack,    A::VolUp,        A::VolDown,
    A::PlayPause,      A::Stop,           A::Mute,         A::HideInTray,   A::ChangeVis,
    A::OneTrack,       A::RepeatTrack,    A::RepeatPls,    A::Random,       A::OpenFile,
    A::OpenFolder,     A::OpenPls,        A::OpenURL,      A::TrackInfo,    A::SortArtist,
    A::SortTitle,      A::SortTime,       A::SortFileName, A::SortFormat,   A::SortBitrate,
    A::SortSamplerate, A::SortMonoStereo, A::InvertPls,    A::ShufflePls,   A::MoveUp,
    A::MoveDown,       A::DelSelected,    A::ClearPls,     A::DelMissing,   A::DelDuplicates,
    A::DelFromHard,    A::SelAllTracks,   A::DelSelection, A::InvSelection, A::QueueManager,
    A::AddToQueue,     A::DelFromQueue,   A::ClearQueue,   A::ShowHidePls,  A::Options,
    A::StayOnTop};

// Qt keys with a virtual-key code of their own; letters and digits map by value.
const QHash<int, int>& qtToVirtual() {
    // Several Qt keys share a code (Tab and Backtab both give 9, Return and Enter 13), so the
    // table only maps one way; keyName searches it backwards for names.
    static const QHash<int, int> table = [] {
        QHash<int, int> t{
            {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},
            {Qt::Key_Backtab, 9},      {Qt::Key_Return, 13},
            {Qt::Key_Enter, 13},       {Qt::Key_Shift, 16},
            {Qt::Key_Control, 17},     {Qt::Key_Alt, 18},
            {Qt::Key_Pause, 19},       {Qt::Key_CapsLock, 20},
            {Qt::Key_Escape, 27},      {Qt::Key_Space, 32},
            {Qt::Key_PageUp, 33},      {Qt::Key_PageDown, 34},
            {Qt::Key_End, 35},         {Qt::Key_Home, 36},
            {Qt::Key_Left, 37},        {Qt::Key_Up, 38},
            {Qt::Key_Right, 39},       {Qt::Key_Down, 40},
            {Qt::Key_Print, 44},       {Qt::Key_Insert, 45},
            {Qt::Key_Delete, 46},      {Qt::Key_Menu, 93},
            {Qt::Key_NumLock, 144},    {Qt::Key_ScrollLock, 145},
            {Qt::Key_VolumeDown, 174}, {Qt::Key_VolumeUp, 175},
            {Qt::Key_MediaNext, 176},  {Qt::Key_MediaPrevious, 177},
            {Qt::Key_MediaStop, 178},  {Qt::Key_MediaTogglePlayPause, 179},
            {Qt::Key_Semicolon, 186},  {Qt::Key_Equal, 187},
            {Qt::Key_Comma, 188},      {Qt::Key_Minus, 189},
            {Qt::Key_Period, 190},     {Qt::Key_Slash, 191},
            {Qt::Key_QuoteLeft, 192},  {Qt::Key_BracketLeft, 219},
            {Qt::Key_Backslash, 220},  {Qt::Key_BracketRight, 221},
            {Qt::Key_Apostrophe, 222},
        };
        // F1 to F24 take 112 to 135, relying on Qt's F-key values being consecutive: F12 is Key_F1
        // + 11, giving 123, which keyName shows as F12.
        for (int f = 0; f < 24; ++f)
            t.insert(Qt::Key_F1 + f, 112 + f);
        return t;
    }();
    return table;
}

// The keypad's own keys that are not digits.
int keypadVirtualKey(int qtKey) {
    // 0 means not a keypad operator; virtualKey then falls through to the ordinary mapping, so
    // keypad Enter still gives 13.
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
        return 110;
    case Qt::Key_Slash:
        return 111;
    default:
        return 0;
    }
}

// A key's name by its code, as the key texts show it; empty when it has none.
QString keyName(int code) {
    static const QHash<int, QString> fixed{
        {8, QStringLiteral("BkSp")},  {9, QStringLiteral("Tab")},    {13, QStringLiteral("Enter")},
        {27, QStringLiteral("Esc")},  {32, QStringLiteral("Space")}, {33, QStringLiteral("PgUp")},
        {34, QStringLiteral("PgDn")}, {35, QStringLiteral("End")},   {36, QStringLiteral("Home")},
        {37, QStringLiteral("Left")}, {38, QStringLiteral("Up")},    {39, QStringLiteral("Right")},
        {40, QStringLiteral("Down")}, {45, QStringLiteral("Ins")},   {46, QStringLiteral("Del")},
    };
    // Fixed names are checked first, so 9 and 13 get their short names before the desktop lookup
    // below, which would meet two Qt keys for each.
    if (const auto name = fixed.constFind(code); name != fixed.constEnd())
        return *name;
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return QString(QChar(code));
    // Keypad digits 96-105 share the names of the top-row digits, so the text of keypad 5 (101) is
    // "5", and shortcutFromText reads that back as 53.
    if (code >= 96 && code <= 105)
        return QString(QChar('0' + code - 96));
    if (code >= 112 && code <= 135)
        return QStringLiteral("F%1").arg(code - 111);
    // 108 has no keypad name; the array keeps an empty slot for it so that code - 106 indexes the
    // rest, e.g. 110 gives "Num .".
    if (code >= 106 && code <= 111 && code != 108) {
        static const char* const keypad[] = {"Num *", "Num +", "", "Num -", "Num .", "Num /"};
        return QLatin1StringView(keypad[code - 106]).toString();
    }
    // Any other key: the desktop's own name for it (unique per key).
    for (auto it = qtToVirtual().constBegin(); it != qtToVirtual().constEnd(); ++it) {
        // Shift, Ctrl and Alt (16-18) get no name, so keyText of a modifier pressed alone is empty
        // and the key page clears the row.
        if (it.value() == code && code != 16 && code != 17 && code != 18)
            return QKeySequence(it.key()).toString(QKeySequence::NativeText);
    }
    return {};
}

} // namespace

std::span<const ActionRow> actions() {
    return kActions;
}

const ActionRow& row(Action action) {
    return kActions[std::size_t(action)];
}

int binding(Action action) {
    // Loads QOR.ini on each call; code that loops over actions passes one loaded document instead.
    return binding(action, config().load());
}

int binding(Action action, const IniDocument& settings) {
    const ActionRow& r = row(action);
    return settings.integer(setting::HotKeys::section, QString::fromLatin1(r.settingsKey),
                            r.defaultKey);
}

QString keyText(int shortcut) {
    // Only the low byte is the key, with the modifier bits above it. Example: 65 | 0x2000 | 0x4000
    // gives "Shift+Ctrl+A", the prefixes always in that order.
    const QString name = keyName(shortcut & 0xFF);
    if (name.isEmpty())
        return {};
    QString text;
    if (shortcut & kShift)
        text += QStringLiteral("Shift+");
    if (shortcut & kCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortcut & kAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}

int shortcutFromText(QStringView text) {
    int modifiers = 0;
    // Prefixes may come in any order and repeat; '^' is a second spelling of Ctrl and, unlike the
    // words, has no case. Example: "ctrl+f5" sets 0x4000 and leaves "f5", which the scan below
    // finds as 116, giving 16500.
    for (;;) {
        if (text.startsWith(u"Shift+", Qt::CaseInsensitive)) {
            modifiers |= kShift;
            text = text.mid(6);
        } else if (text.startsWith(u"Ctrl+", Qt::CaseInsensitive)) {
            modifiers |= kCtrl;
            text = text.mid(5);
        } else if (text.startsWith(u"^")) {
            modifiers |= kCtrl;
            text = text.mid(1);
        } else if (text.startsWith(u"Alt+", Qt::CaseInsensitive)) {
            modifiers |= kAlt;
            text = text.mid(4);
        } else {
            break;
        }
    }
    // Prefixes with no key after them, such as "Shift+", give 0: modifiers without a key make no
    // binding.
    if (text.isEmpty())
        return 0;
    // Codes are tried from low to high through keyName, so when names collide the lowest code
    // wins; one call may name up to 248 codes.
    for (int code = 8; code < 256; ++code) {
        const QString name = keyName(code);
        if (!name.isEmpty() && text.compare(name, Qt::CaseInsensitive) == 0)
            return code | modifiers;
    }
    return 0;
}

int virtualKey(int qtKey, bool keypad) {
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        if (const int code = keypadVirtualKey(qtKey))
            return code;
    }
    // Qt's values for 0-9 and A-Z equal their character codes, which are also their virtual-key
    // codes.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    const int code = qtToVirtual().value(qtKey, 0);
    // A modifier on its own is no key: 0 here, with the held modifier bits added by shortcutOf.
    return code == 16 || code == 17 || code == 18 ? 0 : code;
}

int shortcutOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Example: Ctrl+Right gives 39 | 0x4000 = 16423.
    int shortcut = virtualKey(qtKey, modifiers & Qt::KeypadModifier);
    if (modifiers & Qt::ShiftModifier)
        shortcut |= kShift;
    if (modifiers & Qt::ControlModifier)
        shortcut |= kCtrl;
    if (modifiers & Qt::AltModifier)
        shortcut |= kAlt;
    return shortcut;
}

std::optional<Action> dispatchedAction(int shortcut) {
    return dispatchedAction(shortcut, config().load());
}

std::optional<Action> dispatchedAction(int shortcut, const IniDocument& settings) {
    // Unbound actions hold 0, so without this check a 0 would match the first unbound action in
    // the dispatch order.
    if (shortcut == 0)
        return std::nullopt;
    // Each action's binding is read from settings in turn; when two actions share a shortcut, the
    // earlier one in kDispatchOrder takes it.
    for (const Action action : kDispatchOrder) {
        if (binding(action, settings) == shortcut)
            return action;
    }
    return std::nullopt;
}

} // namespace qor::hotkeys
