// One frame of the main window's visualisation, per style, on its 90 x 40 panel, the spectrum
// of what plays that each frame asks for, and one skinned button painted at 2x: the budget is
// well under 1 ms each (a frame is drawn every 50 ms on the UI thread).

#include "skin/skin.h"
#include "sound/soundanalyser.h"
#include "widgets/minispectrum.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

using namespace qor;

namespace {

// A moving spectrum and swinging levels, so every style draws bars, peaks and needles.
struct MovingSource final : SpectrumSource {
    int frame = 0;
    SpectrumBins spectrum() override {
        SpectrumBins values{};
        ++frame;
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = float(0.06 * (1 + std::sin(0.05 * double(i) + 0.3 * frame)));
        return values;
    }
    ChannelLevels levels() override {
        const float level = float(0.5 + 0.5 * std::sin(0.2 * ++frame));
        return {level, 1 - level};
    }
    void setSpectrumActive(bool) override {}
};

void Draw(benchmark::State& state) {
    MovingSource source;
    TMiniSpectrum spectrum;
    spectrum.setSource(&source);
    spectrum.setVisualisationEnabled(true);
    spectrum.setStyle(TSpectrumStyle(state.range(0)));
    for (auto _ : state) {
        spectrum.Draw();
        benchmark::DoNotOptimize(spectrum.frame().constBits());
    }
}
BENCHMARK(Draw)->DenseRange(ssSmooth, ssDoubleVU)->Unit(benchmark::kMicrosecond);

// The analysis behind a frame: 1024 frames of the output windowed and transformed.
void Spectrum(benchmark::State& state) {
    SoundAnalyser analyser;
    std::vector<float> frames(2 * 4410);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = float(0.5 * std::sin(0.0625 * double(i / 2)));
    analyser.push(0, frames.data(), int(frames.size() / 2), 44100);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyser.spectrum(90'000'000));
}
BENCHMARK(Spectrum)->Unit(benchmark::kMicrosecond);

// The pictures are decoded and tinted once; a paint cuts the state frame and stretches it.
void PaintButtonAt2x(benchmark::State& state) {
    const skin::Skin& skin = skin::Skin::builtIn();
    for (auto _ : state)
        benchmark::DoNotOptimize(skin.paint(QStringLiteral("PLAY_BTN"), QSize(23, 23),
                                            skin::FrameState::Hot, 2.0, 30, 80));
}
BENCHMARK(PaintButtonAt2x)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
