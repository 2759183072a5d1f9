#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

struct kiss_fftr_state;

namespace qor {

// Keeps the last second or so of what goes to the output, with the running time of each
// frame, so that levels and spectrum describe the samples being heard now rather than those
// just decoded. push() runs on the streaming thread; the rest on the UI thread.
class SoundAnalyser {
public:
    static constexpr int kSpectrumSize = 512;
    static constexpr int kFftSize = 2 * kSpectrumSize;
    using Spectrum = std::array<float, kSpectrumSize>;

    SoundAnalyser();
    ~SoundAnalyser();
    SoundAnalyser(const SoundAnalyser&) = delete;
    SoundAnalyser& operator=(const SoundAnalyser&) = delete;

    // Interleaved stereo frames whose first one plays at runningTimeNs. A chunk that does not
    // follow on from the previous one (a seek, a new stream) starts the history afresh.
    void push(std::int64_t runningTimeNs, const float* frames, int frameCount, int rate);
    void clear();

    struct Levels {
        float left = 0;
        float right = 0;
    };
    // Peak of each channel over the 50 ms up to nowNs; 0 when nothing was playing then.
    Levels levels(std::int64_t nowNs) const;
    // The spectrum of the 1024 frames up to nowNs (both channels mixed), from 0 Hz to half the
    // rate, each bin on the visualisation's scale (spectrumValue).
    Spectrum spectrum(std::int64_t nowNs) const;

    // The scale of the spectrum. The visualisation multiplies a bin by 7 (blocks) or 8 (bars
    // and wave) and fills the panel at 1, so a bin worth kFullPanel fills it. Loudness is heard
    // in decibels, so the panel's height is logarithmic: a sine of amplitude A (full scale 1)
    // reads (1 + dB(A) / kRangeDb) × kFullPanel, 0 at kRangeDb below full scale and under.
    // Pink noise at -14 dBFS RMS, as loud as typical released music, stands at about half the
    // panel; 26 dB quieter it stands at about a sixth.
    static constexpr float kFullPanel = 1.0f / 7;
    static constexpr float kRangeDb = 80;
    static float spectrumValue(float amplitude);

private:
    static constexpr int kCapacity = 1 << 16; // frames: 1.4 s at 48 kHz

    // Index one past the frame playing at nowNs, or -1 when nothing was playing then.
    std::int64_t frameAt(std::int64_t nowNs) const;

    mutable std::mutex m_mutex;
    std::vector<float> m_ring;   // kCapacity stereo frames
    std::int64_t m_written = 0;  // frames pushed since the history started
    std::int64_t m_endTime = -1; // running time just after the newest frame
    int m_rate = 0;
    kiss_fftr_state* m_fft = nullptr;
};

} // namespace qor
