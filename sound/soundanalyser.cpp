/*
 * Keeps a ring of the newest stereo frames together with the running time at which they end, so
 * that levels and spectrum can be read for any moment. push() appends under the mutex and restarts
 * the history whenever a chunk does not follow on from the last. frameAt() turns a moment into an
 * index into the ring. levels() scans back from that index for peaks, while spectrum() windows the
 * frames before it and transforms them with kiss_fftr. clear() drops the history so that nothing
 * stale is read.
 */
#include "sound/soundanalyser.h"

#include <algorithm>
#include <cmath>
#include <kiss_fftr.h>
#include <numbers>

namespace qor {

namespace {

// All times here are in nanoseconds; the level window is 50 ms.
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kLevelWindow = 50'000'000;
// A chunk may start this far from where the previous one ended and still count as following it.
constexpr std::int64_t kContinuityTolerance = 20'000'000;
// Output that ended longer ago than this is silence now (paused, stopped, starved).
constexpr std::int64_t kStaleAfter = 100'000'000;

// For example, 50 ms at 44100 Hz gives 2205 frames.
std::int64_t framesIn(std::int64_t ns, int rate) {
    return ns * rate / kSecond;
}

} // namespace

SoundAnalyser::SoundAnalyser()
    : m_ring(std::size_t(kCapacity) * 2)
    , m_fft(kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr)) {}

SoundAnalyser::~SoundAnalyser() {
    kiss_fftr_free(m_fft);
}

void SoundAnalyser::push(std::int64_t runningTimeNs, const float* frames, int frameCount,
                         int rate) {
    if (frameCount <= 0 || rate <= 0)
        return;
    std::lock_guard lock(m_mutex);
    // The history restarts on the first push, on a change of rate, or when a chunk starts more
    // than 20 ms away from where the previous one ended.
    if (rate != m_rate || m_endTime < 0 ||
        std::abs(runningTimeNs - m_endTime) > kContinuityTolerance) {
        m_written = 0;
        m_rate = rate;
    }
    // Only the newest kCapacity frames of a long chunk matter.
    const int skip = std::max(0, frameCount - kCapacity);
    // A chunk of 70000 frames writes only its last 65536; the first 4464 are skipped.
    for (int i = skip; i < frameCount; ++i) {
        const std::size_t at = std::size_t((m_written % kCapacity) * 2);
        m_ring[at] = frames[2 * i];
        m_ring[at + 1] = frames[2 * i + 1];
        ++m_written;
    }
    // The end time counts the whole chunk, skipped frames included.
    m_endTime = runningTimeNs + std::int64_t(frameCount) * kSecond / rate;
}

void SoundAnalyser::clear() {
    std::lock_guard lock(m_mutex);
    m_written = 0;
    m_endTime = -1;
}

std::int64_t SoundAnalyser::frameAt(std::int64_t nowNs) const {
    if (m_endTime < 0 || m_written == 0 || nowNs > m_endTime + kStaleAfter)
        return -1;
    // At 48 kHz with 10000 frames written and the end 100 ms after nowNs, back is 4800 and the
    // result is 5200. A moment after the end clamps back to 0, which gives the newest frame.
    const std::int64_t back = std::max<std::int64_t>(0, framesIn(m_endTime - nowNs, m_rate));
    const std::int64_t end = m_written - back;
    // Returns -1 when that frame has already been overwritten, or when nowNs lies before the first
    // frame.
    return end > 0 && back < kCapacity ? end : -1;
}

SoundAnalyser::Levels SoundAnalyser::levels(std::int64_t nowNs) const {
    std::lock_guard lock(m_mutex);
    const std::int64_t end = frameAt(nowNs);
    if (end < 0)
        return {};
    // With less than 50 ms of history, everything there is gets scanned.
    const std::int64_t count =
        std::min({framesIn(kLevelWindow, m_rate), end, std::int64_t(kCapacity)});
    Levels levels;
    for (std::int64_t i = end - count; i < end; ++i) {
        const std::size_t at = std::size_t((i % kCapacity) * 2);
        levels.left = std::max(levels.left, std::abs(m_ring[at]));
        levels.right = std::max(levels.right, std::abs(m_ring[at + 1]));
    }
    levels.left = std::min(levels.left, 1.0f);
    levels.right = std::min(levels.right, 1.0f);
    return levels;
}

SoundAnalyser::Spectrum SoundAnalyser::spectrum(std::int64_t nowNs) const {
    Spectrum result{};
    std::lock_guard lock(m_mutex);
    const std::int64_t end = frameAt(nowNs);
    if (end < 0)
        return result;
    // A Hann window; its sum is kFftSize / 2, so a sine of amplitude A reads A after scaling.
    // Worked out once: the cosines cost more than the transform itself.
    static const std::array<float, kFftSize> kWindow = [] {
        std::array<float, kFftSize> window{};
        for (int n = 0; n < kFftSize; ++n)
            window[std::size_t(n)] =
                0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * float(n) / kFftSize);
        return window;
    }();
    std::array<float, kFftSize> input{};
    // With fewer than 1024 frames, the front of the input stays zero.
    const std::int64_t available = std::min<std::int64_t>(end, kFftSize);
    for (std::int64_t i = 0; i < available; ++i) {
        const std::int64_t frame = end - available + i;
        const std::size_t at = std::size_t((frame % kCapacity) * 2);
        const auto n = std::size_t(kFftSize - available + i);
        input[n] = (m_ring[at] + m_ring[at + 1]) / 2 * kWindow[n];
    }
    std::array<kiss_fft_cpx, kFftSize / 2 + 1> output;
    kiss_fftr(m_fft, input.data(), output.data());
    // A sine's bin magnitude is A times half the window sum, which is A × 256; multiplying by
    // 2/512 gives back A.
    constexpr float kScale = 2.0f / (kFftSize / 2);
    for (std::size_t k = 0; k < kSpectrumSize; ++k)
        result[k] = spectrumValue(std::hypot(output[k].r, output[k].i) * kScale);
    return result;
}

float SoundAnalyser::spectrumValue(float amplitude) {
    // Written this way, the test also turns NaN into 0.
    if (!(amplitude > 0))
        return 0;
    const float decibels = 20 * std::log10(amplitude);
    // For example, A = 0.1 is -20 dB, which gives 1 - 20/80 = 0.75, times 1/7 ≈ 0.107. Anything at
    // or below -80 dB gives 0.
    return std::clamp(1 + decibels / kRangeDb, 0.0f, 1.0f) * kFullPanel;
}

} // namespace qor
