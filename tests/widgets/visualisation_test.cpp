// The visualisation on sound played through the real pipeline: generated noise as loud as
// released music fills the block spectrum to mid-height, a quiet passage still shows.

#include "fixtures.h"
#include "sound/soundlibrary.h"
#include "testsupport.h"
#include "widgets/minispectrum.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace qor;

namespace {

constexpr int kRate = 44100;

// Pink noise (power falling 3 dB an octave, as in most music) at the given RMS level in dBFS,
// the same on both channels, from a fixed seed.
QByteArray pinkNoiseWav(double rmsDbfs, double seconds) {
    std::mt19937 random(17);
    std::normal_distribution<double> white(0, 1);
    // Paul Kellet's filter: within 0.05 dB of -3 dB per octave over the audible range.
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    std::vector<double> samples(std::size_t(seconds * kRate));
    double sumOfSquares = 0;
    for (double& s : samples) {
        const double w = white(random);
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        s = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        b6 = w * 0.115926;
        sumOfSquares += s * s;
    }
    const double gain =
        std::pow(10, rmsDbfs / 20) / std::sqrt(sumOfSquares / double(samples.size()));
    QByteArray pcm;
    for (const double s : samples) {
        const auto value = qint16(std::clamp(std::lround(s * gain * 32767), -32768L, 32767L));
        char bytes[2];
        qToLittleEndian(value, bytes);
        pcm.append(bytes, 2).append(bytes, 2);
    }
    // 16-bit stereo at 44.1 kHz, the header's defaults.
    const fixtures::Bytes header = fixtures::wavFile(
        {.dataSize = std::uint32_t(pcm.size()), .audioBytes = 0, .riffSize = 36 + pcm.size()});
    QByteArray wav(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
    wav.append(pcm);
    return wav;
}

struct StreamSource final : SpectrumSource {
    SoundStream* stream = nullptr;
    SpectrumBins spectrum() override { return stream->spectrum(); }
    ChannelLevels levels() override {
        const SoundAnalyser::Levels levels = stream->currentLevels();
        return {levels.left, levels.right};
    }
    void setSpectrumActive(bool active) override { stream->setSpectrumActive(active); }
};

// The share of the panel's height the block style's bars fill, averaged over the drawn
// blocks and over a second of frames drawn every 50 ms as the main window does.
double meanBlockHeight(const QString& file) {
    test::EnvGuard sink("QOR_AUDIO_SINK", "fakesink sync=true");
    SoundLibrary library;
    EXPECT_TRUE(library.init(kRate, 128, 10));
    library.setSpectrumActive(true);
    auto stream = library.openStream(file);
    EXPECT_NE(stream, nullptr);
    if (!stream)
        return -1;
    [&] { QTRY_COMPARE_WITH_TIMEOUT(stream->openState(), int(SoundStream::Ready), 10'000); }();
    StreamSource source;
    source.stream = stream.get();
    TMiniSpectrum view;
    view.resize(90, 40);
    view.setSource(&source);
    view.setVisualisationEnabled(true);
    view.setStyle(ssBlock);
    EXPECT_TRUE(stream->play());
    QTest::qWait(300); // past the start, where the history is still short

    const QRgb bar = qRgb(19, 151, 244);
    double filled = 0;
    int blocks = 0;
    for (int frame = 0; frame < 20; ++frame) {
        view.Draw();
        for (int x = 3; x <= 87; x += 4) {
            int height = 0;
            for (int y = 0; y < 40; ++y)
                height += view.frame().pixel(x + 1, y) == bar ? 1 : 0;
            filled += height / 40.0;
            ++blocks;
        }
        QTest::qWait(50);
    }
    return filled / blocks;
}

TEST(Visualisation, BlockSpectrumOnNoiseAsLoudAsMusic) {
    SoundLibrary::initialiseGStreamer();
    QTemporaryDir dir;
    struct Case {
        double rmsDbfs;
        double lowest, highest;
    };
    // Released music is mastered around -14 dBFS RMS: the bars stand at mid-height with room
    // to move. A passage 26 dB quieter still shows, low.
    const Case cases[] = {{-14, 0.30, 0.70}, {-40, 0.03, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rmsDbfs);
        const QString file = dir.filePath(QStringLiteral("pink%1.wav").arg(-c.rmsDbfs));
        test::writeFile(file, pinkNoiseWav(c.rmsDbfs, 2.5));
        const double height = meanBlockHeight(file);
        std::printf("pink noise at %.0f dBFS RMS: bars at %.0f %% on average\n", c.rmsDbfs,
                    height * 100);
        EXPECT_GE(height, c.lowest);
        EXPECT_LE(height, c.highest);
    }
}

} // namespace
