/*
 * Writes the main window's exit state into an IniDocument key by key, with small helpers turning
 * integers and booleans into text, booleans as "1" or "0". Optional parts that are empty write
 * nothing, so their keys keep whatever the document already holds.
 */
#include "ui/exitsettings.h"

#include "core/inidocument.h"
#include "core/version.h"

namespace qor {

namespace {

void setInteger(IniDocument& document, SettingKey key, int value) {
    document.setValue(key, QString::number(value));
}

void setBool(IniDocument& document, SettingKey key, bool value) {
    document.setValue(key, value ? u"1" : u"0");
}

} // namespace

void writeExitSettings(IniDocument& document, const ExitSettings& s) {
    // The running version is stamped on every write, before any other key.
    document.setValue(setting::QOR::Version, QString::fromLatin1(kVersion));
    setBool(document, setting::QOR::StayOnTop, s.stayOnTop);
    document.setValue(setting::Skin::Name, s.skinName);
    // Top is written before Left, so y goes before x.
    setInteger(document, setting::ProgramPosition::Top, s.programPosition.y());
    setInteger(document, setting::ProgramPosition::Left, s.programPosition.x());
    if (s.playlistBounds) {
        setInteger(document, setting::Playlist::Top, s.playlistBounds->top());
        setInteger(document, setting::Playlist::Left, s.playlistBounds->left());
        setInteger(document, setting::Playlist::Height, s.playlistBounds->height());
        setInteger(document, setting::Playlist::Width, s.playlistBounds->width());
    }
    if (s.playlistVisible)
        setBool(document, setting::Playlist::Visible, *s.playlistVisible);
    setInteger(document, setting::Volume::Last, s.volume);
    setInteger(document, setting::Visualisation::Type, s.visualisation);
    document.setValue(setting::PlayingMode::Type, playModeSettingText(s.playMode));
    // This goes through setInteger as 1 or 0, giving the same text setBool would.
    setInteger(document, setting::TimeRemaining::Enabled, s.timeRemaining ? 1 : 0);
    if (s.trayPanel) {
        setInteger(document, setting::Tray::Top, s.trayPanel->position.y());
        setInteger(document, setting::Tray::Left, s.trayPanel->position.x());
        setBool(document, setting::Tray::Visible, s.trayPanel->visible);
    }
}

} // namespace qor
