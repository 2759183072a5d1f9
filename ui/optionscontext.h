#pragma once

namespace qor {

namespace skin {
class SkinManager;
}
class MainWindow;
class PlaybackEngine;
class PlaylistWindow;
class SoundLibrary;

// What the pages of the options window change at once: the player's windows and parts, as
// start-up made them. Every part outlives the options window.
struct OptionsContext {
    MainWindow& mainWindow;
    PlaylistWindow& playlistWindow;
    PlaybackEngine& engine;
    SoundLibrary& sound;
    skin::SkinManager& skins;
};

} // namespace qor
