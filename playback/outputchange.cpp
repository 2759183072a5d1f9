/*
 * Changes one sound-output choice while a track may be playing. The engine holds the track, the
 * library is closed, configured with the new choice and started again, and the track resumes. On
 * failure the previous type, device and mixer are configured again. When the library had been
 * running, it is also started at the previous rate. Only when that fails too is playback reset,
 * and then the track is not resumed.
 */
#include "playback/outputchange.h"

#include "playback/playbackengine.h"
#include "playback/playbackview.h"
#include "sound/soundlibrary.h"

#include <QScopeGuard>

namespace qor {

namespace {

constexpr int kAutoMixer = 4;
constexpr int kMaxChannels = 128;
constexpr int kReinitFlags = 2; // global focus; the levels are as accurate without the flag

// Set for the whole call and cleared by the scope guard on every return, the early ones included,
// so only a nested call is refused.
bool g_changing = false;

struct OutputChoice {
    int type = 0;
    int device = 0;
    int mixer = kAutoMixer;
    int rate = 44100;
};

bool configure(SoundLibrary& sound, const OutputChoice& choice) {
    return sound.setOutput(choice.type) && sound.setDriver(choice.device) &&
           sound.setMixer(choice.mixer);
}

} // namespace

bool changeOutput(SoundLibrary& sound, PlaybackEngine& engine, PlaybackDialogs& dialogs,
                  OutputSetting setting, int value) {
    if (g_changing)
        return false;
    g_changing = true;
    const auto done = qScopeGuard([] { g_changing = false; });

    const OutputChoice previous{sound.output(), sound.driver(), sound.mixer(), sound.mixRate()};
    const bool wasStarted = sound.initialised();
    OutputChoice wanted = previous;
    // The new choice always gets kAutoMixer, whatever mixer was in use; previous keeps the old
    // mixer so it can be restored.
    wanted.mixer = kAutoMixer;
    switch (setting) {
    case OutputSetting::Type:
        wanted.type = value;
        wanted.device = 0;
        break;
    case OutputSetting::Device:
        wanted.device = value;
        break;
    case OutputSetting::Rate:
        wanted.rate = value;
        break;
    }

    const PlaybackEngine::HeldTrack held = engine.holdTrack();
    sound.close();
    // Only a changed output or device is configured anew; the rate needs just the init.
    const bool configured = setting == OutputSetting::Rate || configure(sound, wanted);
    const bool started = configured && sound.init(wanted.rate, kMaxChannels, kReinitFlags);
    if (!started) {
        dialogs.showError(configured ? QStringLiteral("FSOUND_Init")
                                     : QStringLiteral("Initialization"),
                          sound.lastErrorText());
        sound.close();
        const bool restored =
            configure(sound, previous) &&
            (!wasStarted || sound.init(previous.rate, kMaxChannels, kReinitFlags));
        if (!restored) {
            // The output the player had is gone too: there is nothing left to play to.
            dialogs.showError(QStringLiteral("FSOUND_Init"), sound.lastErrorText());
            if (held.playing)
                engine.default_state({}, true);
            return false;
        }
    }
    engine.resumeTrack(held);
    // False also when the previous output was restored and the track resumed on it.
    return started;
}

} // namespace qor
