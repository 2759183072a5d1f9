#include "widgets/minispectrum.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Spectrum and levels as the test sets them, frame by frame.
struct FixedSource final : SpectrumSource {
    SpectrumBins values{};
    ChannelLevels now;
    bool active = false;
    SpectrumBins spectrum() override { return values; }
    ChannelLevels levels() override { return now; }
    void setSpectrumActive(bool on) override { active = on; }

    // Every spectrum value of the band's group of four is this.
    void setBand(int band, float value) {
        for (int i = 0; i < 4; ++i)
            values[std::size_t(4 * band + i)] = value;
    }
};

class MiniSpectrumTest : public ::testing::Test {
protected:
    void SetUp() override {
        spectrum.setSource(&source);
        spectrum.setVisualisationEnabled(true);
    }
    bool accent(int x, int y) const { return spectrum.frame().pixel(x, y) == qRgb(19, 151, 244); }
    bool transparent(int x, int y) const { return qAlpha(spectrum.frame().pixel(x, y)) == 0; }
    bool white(int x, int y) const { return spectrum.frame().pixel(x, y) == qRgb(255, 255, 255); }

    FixedSource source;
    TMiniSpectrum spectrum;
};

TEST_F(MiniSpectrumTest, MeterGeometryOfTheMainWindow) {
    const MeterGeometry g = meterGeometry(90, 40, 1);
    EXPECT_EQ(g.pivot, QPoint(45, 35));
    EXPECT_EQ(g.length, 29);
    EXPECT_EQ(g.left, QRect(1, 8, 43, 24));
    EXPECT_EQ(g.right, QRect(46, 8, 43, 24));
    EXPECT_EQ(g.leftPivot, QPoint(22, 29));
    EXPECT_EQ(g.rightPivot, QPoint(67, 29));
    EXPECT_EQ(g.doubleLength, 18);
    EXPECT_TRUE(source.active);
}

TEST_F(MiniSpectrumTest, BlocksOfTwentyTwoBandGroups) {
    source.values.fill(1);
    spectrum.Draw();
    for (int x = 3; x <= 87; x += 4) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(accent(x, 39) && accent(x + 1, 1) && accent(x + 2, 20));
        EXPECT_TRUE(white(x, 0) && white(x + 2, 0)); // the peak line
        if (x + 3 < 90) {
            EXPECT_TRUE(transparent(x + 3, 20)); // the separator
        }
    }
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(transparent(x, 39));
}

TEST_F(MiniSpectrumTest, SmoothBandOfOneFillsItsColumn) {
    spectrum.setStyle(ssSmooth);
    source.setBand(20, 1);
    spectrum.Draw();
    for (int y = 0; y < 40; ++y)
        EXPECT_TRUE(accent(20, y)) << y;
    EXPECT_TRUE(transparent(19, 39));
    EXPECT_TRUE(transparent(21, 39));
}

TEST_F(MiniSpectrumTest, PeaksFallAndNeverGoBelowTheFloor) {
    source.setBand(11, 0.5f / 8); // group k = 11; the first frame's gain is 8
    source.setBand(15, 0.02f / 8);
    spectrum.Draw();
    EXPECT_FLOAT_EQ(spectrum.peak(2), 0.5f);
    EXPECT_FLOAT_EQ(spectrum.peak(3), 0.04f); // set from a small level: at least 0.04
    source.setBand(11, 0.1f / 7);
    for (int frame = 0; frame < 10; ++frame)
        spectrum.Draw();
    EXPECT_NEAR(spectrum.peak(2), 0.40f, 1e-4);
    source.values.fill(0); // silence draws nothing and keeps the peaks
    spectrum.Draw();
    EXPECT_NEAR(spectrum.peak(2), 0.40f, 1e-4);
    for (int x = 0; x < 90; ++x)
        EXPECT_TRUE(transparent(x, 39));
}

TEST_F(MiniSpectrumTest, TheNewStyleKeepsTheOldGainForOneFrame) {
    spectrum.setStyle(ssWave);
    source.setBand(11, 0.1f);
    spectrum.Draw();
    spectrum.setStyle(ssBlock);
    spectrum.Draw(); // 0.1 x 8: the bar's top row is 40 - 32 + 1 = 9
    EXPECT_TRUE(accent(3, 9));
    EXPECT_FLOAT_EQ(spectrum.Scale(), 7.0f);
    spectrum.Draw();                 // 0.1 x 7: top row 13
    EXPECT_TRUE(transparent(3, 10)); // row 9 holds the falling peak now
    EXPECT_TRUE(accent(3, 13));
}

TEST_F(MiniSpectrumTest, NeedleFallsToRestAndIsDrawnToItsTip) {
    spectrum.setStyle(ssVU);
    source.now = {1, 1};
    spectrum.Draw();
    // At full deflection the needle points up and right: its tip at (68, 18).
    EXPECT_EQ(spectrum.frame().pixel(68, 18), qRgb(87, 92, 105));
    // A fresh needle at 0.5 with silence reaches 0 after 13 frames.
    TMiniSpectrum fresh;
    FixedSource quiet;
    fresh.setSource(&quiet);
    fresh.setVisualisationEnabled(true);
    fresh.setStyle(ssVU);
    quiet.now = {0.5f, 0.5f};
    fresh.Draw();
    quiet.now = {0, 0};
    for (int frame = 0; frame < 12; ++frame)
        fresh.Draw();
    EXPECT_NEAR(fresh.needle(0), 0.02f, 1e-5);
    fresh.Draw();
    EXPECT_EQ(fresh.needle(0), 0.0f);
}

TEST_F(MiniSpectrumTest, DisabledDrawsNothing) {
    source.values.fill(1);
    spectrum.setVisualisationEnabled(false);
    EXPECT_FALSE(source.active);
    spectrum.Draw();
    for (int x = 0; x < 90; ++x)
        EXPECT_TRUE(transparent(x, 39));
}

// Once playback stops the needles fall back as they do in silence, a frame every 50 ms, even
// when the source still reports a level; then the meter switches off and stays drawn at rest.
TEST_F(MiniSpectrumTest, AfterAStopTheNeedlesFallToRestThenItSwitchesOff) {
    for (const TSpectrumStyle style : {ssVU, ssDoubleVU}) {
        SCOPED_TRACE(int(style));
        spectrum.setVisualisationEnabled(true);
        spectrum.setStyle(style);
        source.now = {1, 1};
        spectrum.Draw();
        ASSERT_EQ(spectrum.needle(0), 1.0f);
        spectrum.fallToRest();
        EXPECT_TRUE(spectrum.isFalling());
        // Still enabled meanwhile: the analyser stays on until the needles rest.
        EXPECT_TRUE(source.active);
        // 1 / 0.04 = 25 frames of 50 ms; the test gives it four times that.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !spectrum.isFalling(); }, 25 * 50 * 4));
        EXPECT_EQ(spectrum.needle(0), 0.0f);
        if (style == ssDoubleVU) {
            EXPECT_EQ(spectrum.needle(1), 0.0f);
        }
        EXPECT_FALSE(spectrum.visualisationEnabled());
        EXPECT_FALSE(source.active);

        // The frame left on screen is the meter at rest, the same as one drawn in silence.
        const QImage rest = spectrum.frame();
        TMiniSpectrum quiet;
        FixedSource silence;
        quiet.setSource(&silence);
        quiet.setVisualisationEnabled(true);
        quiet.setStyle(style);
        quiet.Draw();
        EXPECT_EQ(rest, quiet.frame());
    }
}

// The spectrum styles have nothing to fall: they go dark at once.
TEST_F(MiniSpectrumTest, AfterAStopTheSpectrumGoesDarkAtOnce) {
    source.values.fill(1);
    spectrum.Draw();
    ASSERT_FALSE(transparent(3, 39));
    spectrum.fallToRest();
    EXPECT_FALSE(spectrum.isFalling());
    EXPECT_FALSE(spectrum.visualisationEnabled());
    for (int x = 0; x < 90; ++x)
        EXPECT_TRUE(transparent(x, 39));
}

// A new track while the needles fall takes over: the meter follows it again.
TEST_F(MiniSpectrumTest, PlayingAgainEndsTheFall) {
    spectrum.setStyle(ssVU);
    source.now = {1, 1};
    spectrum.Draw();
    spectrum.fallToRest();
    spectrum.setVisualisationEnabled(true);
    EXPECT_FALSE(spectrum.isFalling());
    QTest::qWait(3 * TMiniSpectrum::kFrameMs);
    EXPECT_EQ(spectrum.needle(0), 1.0f) << "a fall step ran";
}

} // namespace
