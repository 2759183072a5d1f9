/*
 * Turns a sound error code into the text the user sees. It indexes a table whose entries follow
 * the SoundError values from 0 to 18 in order.
 */
#include "sound/sounderror.h"

#include <array>

namespace qor {

QString soundErrorText(int code) {
    static const std::array<const char*, 19> kTexts = {
        "No errors",
        "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first",
        "This command failed because FSOUND_Init was not called",
        "Error initializing output device",
        "The output device is already in use and cannot be reused",
        "Playing the sound failed",
        "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
        "Error setting cooperative level for hardware",
        "Error creating hardware sound buffer",
        "File not found",
        "Unknown file format",
        "Error loading file",
        "Not enough memory or resources",
        "The version number of this file format is not supported",
        "An invalid parameter was passed to this function",
        "Tried to use an EAX command on a non EAX enabled channel or output",
        "Failed to allocate a new channel",
        "Recording is not supported on this machine",
        "Required Mediaplayer codec is not installed",
    };
    // Negative codes and any past the table's last entry give "Unknown error" instead of reading
    // outside the table.
    if (code < 0 || code >= int(kTexts.size()))
        return QStringLiteral("Unknown error");
    return QString::fromLatin1(kTexts[std::size_t(code)]);
}

} // namespace qor
