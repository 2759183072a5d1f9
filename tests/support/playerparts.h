#pragma once

// The player's parts below its windows, put together as start-up does, in a fresh program
// folder and with the sound library not started: what a test of a window builds it on.
#include "playback/playbackengine.h"
#include "playback/playerstate.h"
#include "playlist/playlisttabs.h"
#include "skin/skinmanager.h"
#include "sound/soundlibrary.h"
#include "testsupport.h"

namespace qor::test {

struct PlayerParts {
    TempHome home;
    SoundLibrary sound;
    PlayerState state;
    PlaylistTabs tabs;
    PlaybackEngine engine{sound, state, tabs};
    skin::SkinManager skins;
};

} // namespace qor::test
