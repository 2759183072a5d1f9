#pragma once

namespace qor {

class PlaybackDialogs;
class PlaybackEngine;
class SoundLibrary;

// The three choices of the sound output that the user can change while the player runs.
enum class OutputSetting {
    Type,   // an output::Type; the device goes back to the type's default
    Device, // a device number of the current type
    Rate,   // a mixing rate in Hz
};

// Starts the sound library again with one choice changed, and lets the playing track go on:
// held, the library closed, configured and started again, then the track resumes where it
// was. When the new choice does not work, the error is shown and the previous output, device
// and rate come back, so that the player keeps playing. True when the new choice took.
//
// The error and a resumed network stream wait in nested event loops; a change asked for
// meanwhile is refused (false, nothing changed).
bool changeOutput(SoundLibrary& sound, PlaybackEngine& engine, PlaybackDialogs& dialogs,
                  OutputSetting setting, int value);

} // namespace qor
