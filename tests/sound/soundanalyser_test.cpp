#include "sound/soundanalyser.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace qor;

namespace {

constexpr std::int64_t kMs = 1'000'000;

std::vector<float> sine(double frequency, float left, float right, int frames, int rate) {
    std::vector<float> samples(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const float s = float(std::sin(2 * std::numbers::pi * frequency * i / rate));
        samples[2 * std::size_t(i)] = s * left;
        samples[2 * std::size_t(i) + 1] = s * right;
    }
    return samples;
}

TEST(SoundAnalyser, LevelsAndSpectrumOfASine) {
    SoundAnalyser analyser;
    const int rate = 44100;
    const auto samples = sine(1000, 1.0f, 0.5f, rate, rate); // one second
    analyser.push(0, samples.data(), rate, rate);

    const auto levels = analyser.levels(500 * kMs);
    EXPECT_NEAR(levels.left, 1.0, 0.01);
    EXPECT_NEAR(levels.right, 0.5, 0.01);

    const auto spectrum = analyser.spectrum(500 * kMs);
    const auto peak = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    EXPECT_EQ(peak, std::lround(1000.0 * SoundAnalyser::kFftSize / rate));
    // (1 + 0.5) / 2, mixed.
    EXPECT_NEAR(spectrum[std::size_t(peak)], SoundAnalyser::spectrumValue(0.75f), 0.002);
    EXPECT_EQ(spectrum[100], 0);
}

TEST(SoundAnalyser, SpectrumScale) {
    // Full scale fills the block style's panel (gain 7); each 8 dB less is a tenth less of it.
    // Louder than full scale stays at the top; nothing below 80 dB under it shows.
    const struct {
        float amplitude;
        float panel; // the share of the panel a block of that bin fills
    } cases[] = {
        {1, 1},        {2, 1}, {0.1f, 0.75f}, {0.01f, 0.5f},      {0.0001f, 0},
        {0.00001f, 0}, {0, 0}, {-1, 0},       {std::nanf(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amplitude);
        EXPECT_NEAR(SoundAnalyser::spectrumValue(c.amplitude) * 7, c.panel, 1e-5);
    }
}

TEST(SoundAnalyser, DescribesWhatPlaysAtTheGivenTime) {
    SoundAnalyser analyser;
    const int rate = 48000;
    const auto quiet = sine(440, 0.1f, 0.1f, rate / 2, rate);
    const auto loud = sine(440, 0.9f, 0.9f, rate / 2, rate);
    analyser.push(0, quiet.data(), rate / 2, rate);
    analyser.push(500 * kMs, loud.data(), rate / 2, rate);
    EXPECT_NEAR(analyser.levels(300 * kMs).left, 0.1, 0.01);
    EXPECT_NEAR(analyser.levels(900 * kMs).left, 0.9, 0.01);
    // Long after the last sample: silence, not the last thing heard.
    EXPECT_EQ(analyser.levels(2000 * kMs).left, 0);
    EXPECT_EQ(analyser.spectrum(2000 * kMs)[9], 0);
}

TEST(SoundAnalyser, ADiscontinuityStartsAfresh) {
    SoundAnalyser analyser;
    const int rate = 44100;
    const auto loud = sine(440, 1.0f, 1.0f, rate, rate);
    const auto quiet = sine(440, 0.2f, 0.2f, rate / 10, rate);
    analyser.push(0, loud.data(), rate, rate);
    // A seek: the next chunk starts far from where the last one ended.
    analyser.push(5000 * kMs, quiet.data(), rate / 10, rate);
    EXPECT_NEAR(analyser.levels(5100 * kMs).left, 0.2, 0.01);
    EXPECT_EQ(analyser.levels(900 * kMs).left, 0); // the old history is gone
    analyser.clear();
    EXPECT_EQ(analyser.levels(5100 * kMs).left, 0);
}

} // namespace
