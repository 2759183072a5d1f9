#pragma once

#include <QString>
#include <QStringList>
#include <array>

typedef struct _GstElement GstElement;

namespace qor {

// Where sound goes: the output types of the options page, their devices and the mixing rates.
namespace output {

enum Type { Automatic = 0, PulseAudio = 1, Alsa = 2 };
constexpr int kTypeCount = 3;

// By the OutputRate setting's index; the options page offers the first four.
constexpr std::array<int, 5> kMixRates = {48000, 44100, 22050, 11025, 8000};

// Names of the devices of an output type, in the order a device number selects them: first
// "Default", the system's choice (all the automatic type has), then the devices the system
// reports, its default device first. A number past the end means the default too.
QStringList deviceNames(int type);

// A new sink for the type and device number, or the pipeline in QOR_AUDIO_SINK when that is set
// (tests use it for a silent real-time output or a capture to a WAV file). Null with a reason
// when it cannot be made or cannot open its device.
GstElement* createSink(int type, int device, QString* failure);

// The device lists that createSink keeps are asked for again at its next call: the output
// settings changed.
void forgetDevices();

// False when the sink is autoaudiosink and it fell back to its silent stand-in for want of a
// real output. Call in READY or later.
bool isRealOutput(GstElement* sink);

} // namespace output

} // namespace qor
