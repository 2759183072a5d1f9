/*
 * Brings the sound library up from the settings: a version check, then output type, device and
 * mixing rate, then init. It stops at the first failure with a caption and the library's error
 * text.
 */
#include "sound/soundstartup.h"

#include "core/inifile.h"
#include "sound/soundlibrary.h"
#include "sound/soundoutput.h"

namespace qor {

namespace {

constexpr int kAutoMixer = 4;
constexpr int kMaxChannels = 128;
constexpr int kInitFlags = 10; // global focus, accurate levels

} // namespace

std::optional<SoundStartupFailure> startSound(SoundLibrary& library, const IniFile& settings) {
    if (const auto mismatch = SoundLibrary::versionMismatch())
        return SoundStartupFailure{SoundLibrary::versionMismatchCaption(), *mismatch};
    const int type =
        settings.readIntegerInRange(setting::System::OutputType, 1, 0, output::kTypeCount - 1);
    const int device = settings.readInteger(setting::System::OutputDriver, 0);
    // The range 0..size-1 matches kMixRates' bounds, so the index read for the rate table covers
    // exactly its five entries.
    const int rate = output::kMixRates[std::size_t(settings.readIntegerInRange(
        setting::System::OutputRate, 1, 0, int(output::kMixRates.size()) - 1))];
    // The calls short-circuit: once one setter fails, the later ones are not called, and
    // lastErrorText describes that failure.
    if (!library.setOutput(type) || !library.setDriver(device) || !library.setMixer(kAutoMixer))
        return SoundStartupFailure{QStringLiteral("Initialization"), library.lastErrorText()};
    if (!library.init(rate, kMaxChannels, kInitFlags))
        return SoundStartupFailure{QStringLiteral("FSOUND_Init"), library.lastErrorText()};
    return std::nullopt;
}

} // namespace qor
