#pragma once

#include <QStringView>

namespace qor {

// A key of QOR.ini: its section and its name.
struct SettingKey {
    QStringView section;
    QStringView name;
};

// The sections and keys of QOR.ini the program reads and writes, by the name each is stored
// under, one namespace a section. (The first-run file's table in config.cpp also writes a few
// keys nothing reads yet.)
// Names only: what a missing key reads as is said where it is read, since the same key can
// have different defaults in different places. Keys numbered at run time (Pls1, TopIndex2,
// the hotkeys' action names) are made from their section where they are used.
namespace setting {

namespace CurrentTrack {
inline constexpr QStringView section = u"Current Track";
inline constexpr SettingKey Time{section, u"Time"};
inline constexpr SettingKey TrackID{section, u"TrackID"};
} // namespace CurrentTrack

namespace FadingEffect {
inline constexpr QStringView section = u"Fading effect";
inline constexpr SettingKey BetweenTracks{section, u"BetweenTracks"};
inline constexpr SettingKey General{section, u"General"};
} // namespace FadingEffect

namespace FilesAssociation {
inline constexpr QStringView section = u"Files association";
inline constexpr SettingKey mp3{section, u"mp3"};
inline constexpr SettingKey wav{section, u"wav"};
inline constexpr SettingKey wma{section, u"wma"};
inline constexpr SettingKey ogg{section, u"ogg"};
inline constexpr SettingKey midi{section, u"midi"};
inline constexpr SettingKey IconLib{section, u"IconLib"};
} // namespace FilesAssociation

namespace HotKeys {
inline constexpr QStringView section = u"HotKeys";
} // namespace HotKeys

namespace Language {
inline constexpr QStringView section = u"Language";
inline constexpr SettingKey Current{section, u"Current"};
} // namespace Language

namespace NetStream {
inline constexpr QStringView section = u"NetStream";
inline constexpr SettingKey BufferSize{section, u"BufferSize"};
inline constexpr SettingKey PreBuffer{section, u"PreBuffer"};
inline constexpr SettingKey ProxyPort{section, u"ProxyPort"};
inline constexpr SettingKey ProxyServer{section, u"ProxyServer"};
inline constexpr SettingKey ProxyUser{section, u"ProxyUser"};
inline constexpr SettingKey ReBuffer{section, u"ReBuffer"};
inline constexpr SettingKey UseProxy{section, u"UseProxy"};
} // namespace NetStream

namespace PlayingMode {
inline constexpr QStringView section = u"Playing Mode";
inline constexpr SettingKey Type{section, u"Type"};
} // namespace PlayingMode

namespace Playlist {
inline constexpr QStringView section = u"Playlist";
inline constexpr SettingKey CheckPlaylist{section, u"CheckPlaylist"};
inline constexpr SettingKey CreateNew{section, u"CreateNew"};
inline constexpr SettingKey DelCurr{section, u"DelCurr"};
inline constexpr SettingKey Height{section, u"Height"};
inline constexpr SettingKey Left{section, u"Left"};
inline constexpr SettingKey ModCurr{section, u"ModCurr"};
inline constexpr SettingKey SavePlaylist{section, u"SavePlaylist"};
inline constexpr SettingKey ShowTrackInfo{section, u"ShowTrackInfo"};
inline constexpr SettingKey ShowVU{section, u"ShowVU"};
inline constexpr SettingKey SrchBy{section, u"SrchBy"};
inline constexpr SettingKey Top{section, u"Top"};
inline constexpr SettingKey Visible{section, u"Visible"};
inline constexpr SettingKey Width{section, u"Width"};
} // namespace Playlist

namespace Playlists {
inline constexpr QStringView section = u"Playlists";
inline constexpr SettingKey PlsActive{section, u"PlsActive"};
inline constexpr SettingKey PlsCount{section, u"PlsCount"};
inline constexpr SettingKey PlsCur{section, u"PlsCur"};
} // namespace Playlists

namespace ProgramPosition {
inline constexpr QStringView section = u"Program Position";
inline constexpr SettingKey Left{section, u"Left"};
inline constexpr SettingKey Top{section, u"Top"};
} // namespace ProgramPosition

namespace QOR {
inline constexpr QStringView section = u"QOR";
inline constexpr SettingKey StayOnTop{section, u"StayOnTop"};
inline constexpr SettingKey Version{section, u"Version"};
} // namespace QOR

namespace QORRC {
inline constexpr QStringView section = u"QORRC";
} // namespace QORRC

namespace QORX {
inline constexpr QStringView section = u"QORX";
inline constexpr SettingKey Port{section, u"Port"};
inline constexpr SettingKey Info{section, u"Info"};
inline constexpr SettingKey Font{section, u"Font"};
} // namespace QORX

namespace RunString {
inline constexpr QStringView section = u"RunString";
inline constexpr SettingKey Animation{section, u"Animation"};
inline constexpr SettingKey Tag{section, u"Tag"};
inline constexpr SettingKey Taskbar{section, u"Taskbar"};
inline constexpr SettingKey TaskbarSpeed{section, u"TaskbarSpeed"};
} // namespace RunString

namespace Skin {
inline constexpr QStringView section = u"Skin";
inline constexpr SettingKey HUE{section, u"HUE"};
inline constexpr SettingKey Name{section, u"Name"};
inline constexpr SettingKey Saturation{section, u"Saturation"};
} // namespace Skin

namespace System {
inline constexpr QStringView section = u"System";
inline constexpr SettingKey OutputDriver{section, u"OutputDriver"};
inline constexpr SettingKey OutputRate{section, u"OutputRate"};
inline constexpr SettingKey OutputType{section, u"OutputType"};
} // namespace System

namespace Temp {
inline constexpr QStringView section = u"Temp";
inline constexpr SettingKey Value{section, u"Value"};
} // namespace Temp

namespace TimeRemaining {
inline constexpr QStringView section = u"Time remaining";
inline constexpr SettingKey Enabled{section, u"Enabled"};
} // namespace TimeRemaining

namespace TimeShift {
inline constexpr QStringView section = u"TimeShift";
inline constexpr SettingKey Value{section, u"Value"};
} // namespace TimeShift

namespace Tray {
inline constexpr QStringView section = u"Tray";
inline constexpr SettingKey Animation{section, u"Animation"};
inline constexpr SettingKey AnimSpeed{section, u"AnimSpeed"};
inline constexpr SettingKey FixedPanel{section, u"FixedPanel"};
inline constexpr SettingKey Left{section, u"Left"};
inline constexpr SettingKey StayOnTop{section, u"StayOnTop"};
inline constexpr SettingKey Top{section, u"Top"};
inline constexpr SettingKey Transparent{section, u"Transparent"};
inline constexpr SettingKey Visible{section, u"Visible"};
} // namespace Tray

namespace Update {
inline constexpr QStringView section = u"Update";
// The update server's https:// address; empty until the project publishes releases.
inline constexpr SettingKey Url{section, u"Url"};
} // namespace Update

namespace Visualisation {
inline constexpr QStringView section = u"Visualisation";
inline constexpr SettingKey Type{section, u"Type"};
} // namespace Visualisation

namespace Volume {
inline constexpr QStringView section = u"Volume";
inline constexpr SettingKey Last{section, u"Last"};
inline constexpr SettingKey Step{section, u"Step"};
} // namespace Volume

} // namespace setting

} // namespace qor
