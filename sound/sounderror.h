#pragma once

#include <QString>

namespace qor {

// The sound library's error codes; soundErrorText gives the text the user sees for each.
enum class SoundError {
    None = 0,
    Initialised = 1,
    Uninitialised = 2,
    Init = 3,
    Allocated = 4,
    Play = 5,
    OutputFormat = 6,
    CooperativeLevel = 7,
    CreateBuffer = 8,
    FileNotFound = 9,
    FileFormat = 10,
    FileBad = 11,
    Memory = 12,
    Version = 13,
    InvalidParam = 14,
    NoEax = 15,
    ChannelAlloc = 16,
    Record = 17,
    MediaPlayer = 18,
};

QString soundErrorText(int code);
inline QString soundErrorText(SoundError error) {
    return soundErrorText(int(error));
}

} // namespace qor
