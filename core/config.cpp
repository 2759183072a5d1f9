/*
 * Builds the player's settings file: a fixed table of default sections and keys, written after
 * QOR/Version, and the first-run choice of language. defaultDocument fills an IniDocument from the
 * table in its order; writeDefaultConfig saves that document as it is, while createConfigIfMissing
 * writes it only where no file exists and the program folder is writable, with the language set by
 * firstRunLanguage. config() opens the settings file of the current program folder.
 */
#include "core/config.h"

#include "core/inidocument.h"
#include "core/programfolder.h"
#include "core/version.h"

#include <QLocale>

namespace qor {

namespace {

// One default setting; the pointers refer to the string literals in kDefaults, so they stay valid
// for the whole run.
struct DefaultKey {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
};

// Sections and keys in the order a new file lists them, after QOR/Version.
constexpr DefaultKey kDefaults[] = {
    {u"QOR", u"StayOnTop", u"0"},
    {u"System", u"OutputType", u"1"},
    {u"System", u"OutputDriver", u"1"},
    {u"System", u"OutputRate", u"1"},
    {u"Skin", u"Name", u"DorvanStyle"},
    {u"Skin", u"HUE", u"0"},
    {u"Skin", u"Saturation", u"100"},
    {u"Language", u"Current", u"Russian.lng"},
    {u"Tray", u"Transparent", u"150"},
    {u"Tray", u"FixedPanel", u"1"},
    {u"Tray", u"Visible", u"1"},
    {u"Tray", u"StayOnTop", u"1"},
    {u"Tray", u"Animation", u"3"},
    {u"Tray", u"AnimSpeed", u"70"},
    {u"Volume", u"Step", u"2"},
    {u"Volume", u"Last", u"255"},
    {u"HotKeys", u"Play/Pause", u"32"},
    {u"HotKeys", u"VolUp", u"85"},
    {u"HotKeys", u"VolDown", u"89"},
    {u"HotKeys", u"NextTrack", u"78"},
    {u"HotKeys", u"PrevTrack", u"66"},
    {u"HotKeys", u"Play", u"13"},
    {u"HotKeys", u"Stop", u"8"},
    {u"HotKeys", u"Mute", u"77"},
    {u"HotKeys", u"TimeShift+", u"39"},
    {u"HotKeys", u"TimeShift-", u"37"},
    {u"Show Time", u"Value", u"60"},
    {u"Playlists", u"PlsActive", u"0"},
    {u"Playlists", u"PlsCount", u"1"},
    {u"Playlists", u"PlsCur", u"0"},
    {u"Playlists", u"Pls1", u"Default"},
    {u"Playlists", u"TopIndex1", u"0"},
    {u"Playlist", u"DelCurr", u"0"},
    {u"Playlist", u"ModCurr", u"1"},
    {u"Playlist", u"CreateNew", u"0"},
    {u"Playlist", u"SavePlaylist", u"1"},
    {u"Playlist", u"CheckPlaylist", u"1"},
    {u"Playlist", u"Visible", u"1"},
    {u"Playlist", u"TopIndex", u"0"},
    {u"Playlist", u"SrchBy", u"0"},
    {u"Playlist", u"ShowTrackInfo", u"1"},
    {u"TimeShift", u"Value", u"3000"},
    {u"RunString", u"Tag", u"70"},
    {u"RunString", u"TaskbarSpeed", u"250"},
    {u"RunString", u"Animation", u"3"},
    {u"RunString", u"Taskbar", u"0"},
    {u"Files association", u"mp3", u"0"},
    {u"Files association", u"wav", u"0"},
    {u"Files association", u"wma", u"0"},
    {u"Files association", u"ogg", u"0"},
    {u"Files association", u"midi", u"0"},
    {u"Files association", u"IconLib", u"qor_vista.zip"},
    {u"Visualisation", u"Type", u"2"},
    {u"Playing Mode", u"Type", u"none"},
    {u"Time remaining", u"Enabled", u"0"},
    {u"Current Track", u"TrackID", u"-1"},
    {u"Current Track", u"Time", u"0"},
    {u"Fading effect", u"General", u"1"},
    {u"Fading effect", u"BetweenTracks", u"1"},
    {u"NetStream", u"BufferSize", u"64000"},
    {u"NetStream", u"PreBuffer", u"95"},
    {u"NetStream", u"ReBuffer", u"95"},
};

} // namespace

IniFile config() {
    return IniFile(ProgramFolder::current().configFile());
}

namespace {

IniDocument defaultDocument() {
    IniDocument document;
    // Version is set first so that it heads the new file; the table then follows in its own order.
    document.setValue(setting::QOR::Version, QString::fromLatin1(kVersion));
    for (const DefaultKey& d : kDefaults) {
        document.setValue(d.section, d.key, d.value);
    }
    return document;
}

} // namespace

bool writeDefaultConfig(IniFile& file) {
    // The desktop's language is not consulted here, so the file keeps the table's Russian.lng,
    // unlike the file createConfigIfMissing writes.
    return file.save(defaultDocument());
}

QString firstRunLanguage(const QLocale& desktop) {
    const QString russian = QStringLiteral("Russian.lng");
    const QString english = QStringLiteral("English.lng");
    // A user who does not read Russian would otherwise meet a player he cannot find his way
    // around in; English is the one other language every copy is likely to carry.
    if (desktop.language() == QLocale::Russian ||
        ProgramFolder::current().findDataFile(QStringLiteral("Language"), english).isEmpty()) {
        return russian;
    }
    return english;
}

bool createConfigIfMissing(IniFile& file) {
    return createConfigIfMissing(file, QLocale::system());
}

bool createConfigIfMissing(IniFile& file, const QLocale& desktop) {
    // A read-only folder gets no file rather than a failed save; false then means nothing was
    // written, as it does for a file already present.
    if (file.exists() || ProgramFolder::current().isReadOnly()) {
        return false;
    }
    IniDocument document = defaultDocument();
    // This replaces the table's Russian.lng, so only a first run's file follows the desktop's
    // language.
    document.setValue(setting::Language::Current, firstRunLanguage(desktop));
    return file.save(document);
}

} // namespace qor
