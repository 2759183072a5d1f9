#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>

namespace qor {

enum TSpectrumStyle { ssSmooth, ssWave, ssBlock, ssVU, ssDoubleVU };

// The spectrum the visualisation draws: 512 bins from 0 Hz to half the rate, each on the scale
// where a bin worth 1/7 fills the block panel and one worth 1/8 the bars and the wave.
using SpectrumBins = std::array<float, 512>;
// Each channel's peak, full scale 1.
struct ChannelLevels {
    float left = 0;
    float right = 0;
};

// What the visualisation shows: the playing channel's spectrum and levels.
class SpectrumSource {
public:
    virtual ~SpectrumSource() = default;
    virtual SpectrumBins spectrum() = 0;
    virtual ChannelLevels levels() = 0;
    // The analyser runs only while the visualisation is on.
    virtual void setSpectrumActive(bool active) = 0;
};

// Where the needle meters stand in a control of a size: for the main window's 90 x 40 the
// single pivot is (45, 35) with a needle of 29, the double pivots (22, 29) and (67, 29) of 18.
struct MeterGeometry {
    QRect picture; // the single meter's pictures
    QPoint pivot;  // the single needle
    int length = 0;
    QRect left, right; // the double meter's halves
    QPoint leftPivot, rightPivot;
    int doubleLength = 0;
};
MeterGeometry meterGeometry(int width, int height, int margin);

// The little spectrum and VU display of the main window: three spectrum styles and two
// needle meters, drawn a frame at a time into an off-screen image whose black is
// transparent. Nothing is allocated per frame.
class TMiniSpectrum : public QWidget {
    Q_OBJECT
public:
    explicit TMiniSpectrum(QWidget* parent = nullptr);

    void setSource(SpectrumSource* source) { m_source = source; }

    TSpectrumStyle Style() const { return m_style; }
    // A new style clears the band values (peaks and needles stay).
    using QWidget::setStyle;
    void setStyle(TSpectrumStyle style);
    float Scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    // Also switches the source's analyser on or off, and ends a fall to rest.
    void setVisualisationEnabled(bool enabled);
    bool visualisationEnabled() const { return m_enabled; }
    // Playback has stopped. The spectrum styles go dark at once; the needle meters keep
    // drawing a frame every kFrameMs with silent levels, so each needle falls back by
    // AnalogSpeed a frame, and switch off once both needles rest at zero (the meter stays
    // drawn at rest).
    static constexpr int kFrameMs = 50;
    void fallToRest();
    bool isFalling() const { return m_fallTimer.isActive(); }
    void SetGradientColor(const QColor& color);

    // Renders one frame into the off-screen image and schedules its painting.
    void Draw();
    const QImage& frame() const { return m_buffer; }
    float peak(int group) const { return m_peaks[std::size_t(group)]; }
    float needle(int index) const { return index == 0 ? m_leftNeedle : m_rightNeedle; }

    float AnalogSpeed = 0.04f;
    float AnalogMax = 1.0f;
    int Margin = 1;
    int PenWidth = 1;
    QColor PenColor = QColor(87, 92, 105);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawSmooth();
    void drawWave();
    void drawBlock();
    void drawMeters(ChannelLevels levels);
    void fallStep();
    void copyGradient(int x, int fromRow, int gradientColumn);
    void drawNeedle(QPoint pivot, int length, float position, float base, float range);
    void plot(int x, int y, float coverage);
    void blit(const QImage& picture, QRect target);
    void resizeBuffer();
    void prepareMeterPictures();

    SpectrumSource* m_source = nullptr;
    bool m_enabled = false;
    QTimer m_fallTimer; // a frame of the needles' fall to rest after a stop
    QImage m_gradient;  // the bars' colour: four columns, the fourth transparent
    QImage m_buffer;    // the frame drawn off screen, black transparent
    float m_scale = 8.0f;
    TSpectrumStyle m_style = ssBlock;
    std::array<float, 128> m_bandValues{}; // 0..1 each
    std::array<float, 32> m_peaks{};       // one per group of four bands (block style)
    // Needle positions 0..1: the single meter uses the left one.
    float m_leftNeedle = 0;
    float m_rightNeedle = 0;
    // The meter pictures (a face for the single meter, one for each half of the double meter,
    // the overlay over the needle's foot), and copies scaled to where they are drawn (made on
    // resize).
    QImage m_meterFace, m_halfMeterFace, m_meterOverlay;
    QImage m_meterFaceScaled, m_halfMeterFaceScaled, m_meterOverlayScaled, m_halfMeterOverlayScaled;
    MeterGeometry m_geometry;
};

} // namespace qor
