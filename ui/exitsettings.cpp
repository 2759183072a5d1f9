#include "ui/exitsettings.h"

#include "core/inidocument.h"
#include "core/version.h"

namespace qor {

namespace {

void setInteger(IniDocument& document, QStringView section, QStringView key, int value) {
    document.setValue(section, key, QString::number(value));
}

void setBool(IniDocument& document, QStringView section, QStringView key, bool value) {
    document.setValue(section, key, value ? u"1" : u"0");
}

} // namespace

void writeExitSettings(IniDocument& document, const ExitSettings& s) {
    document.setValue(u"QOR", u"Version", QString::fromLatin1(kVersion));
    setBool(document, u"QOR", u"StayOnTop", s.stayOnTop);
    document.setValue(u"Skin", u"Name", s.skinName);
    setInteger(document, u"Program Position", u"Top", s.programPosition.y());
    setInteger(document, u"Program Position", u"Left", s.programPosition.x());
    if (s.playlistBounds) {
        setInteger(document, u"Playlist", u"Top", s.playlistBounds->top());
        setInteger(document, u"Playlist", u"Left", s.playlistBounds->left());
        setInteger(document, u"Playlist", u"Height", s.playlistBounds->height());
        setInteger(document, u"Playlist", u"Width", s.playlistBounds->width());
    }
    if (s.playlistVisible)
        setBool(document, u"Playlist", u"Visible", *s.playlistVisible);
    setInteger(document, u"Volume", u"Last", s.volume);
    setInteger(document, u"Visualisation", u"Type", s.visualisation);
    document.setValue(u"Playing Mode", u"Type", playModeSettingText(s.playMode));
    setInteger(document, u"Time remaining", u"Enabled", s.timeRemaining ? 1 : 0);
    if (s.trayPanel) {
        setInteger(document, u"Tray", u"Top", s.trayPanel->position.y());
        setInteger(document, u"Tray", u"Left", s.trayPanel->position.x());
        setBool(document, u"Tray", u"Visible", s.trayPanel->visible);
    }
}

} // namespace qor
