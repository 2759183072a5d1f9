/*
 * Draws a small level display into an off-screen ARGB image that paintEvent copies to the widget,
 * with black written as fully transparent. Draw picks the work by style. The three spectrum styles
 * fold the source's 512 bins into 128 bands and paint bars, a line, or blocks with peaks. The two
 * meter styles blit a scaled face, draw anti-aliased needles, then blit an overlay over the
 * needles' foot. A resize rebuilds the image and scaled pictures, and fallToRest runs a timer that
 * keeps drawing the meters with silent levels until the needles rest.
 */
#include "widgets/minispectrum.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor {

namespace {

// 128 bands of four bins each cover the 512 spectrum bins.
constexpr int kBands = 128;
constexpr int kFirstBand = 8; // the lowest bands are computed but never drawn
// The gradient image's rows, stretched to whatever height the frame has.
constexpr int kGradientRows = 40;
constexpr QRgb kTransparent = 0;
constexpr QRgb kOverlayKey = 0xFF0000FF; // pure blue: holes in the scale overlay
constexpr QRgb kWhite = 0xFFFFFFFF;

// Rounds halves to even, as the meter geometry is defined.
int roundEven(double value) {
    return int(std::nearbyint(value));
}

bool isMeterStyle(TSpectrumStyle style) {
    return style == ssVU || style == ssDoubleVU;
}

// Black is transparent in the frame; anything else is opaque.
QRgb opaque(int r, int g, int b) {
    return (r | g | b) ? qRgb(r, g, b) : kTransparent;
}

// The scale a needle swings over: ticks along an arc, the top end in red.
void paintScale(QPainter& p, QRectF area, double pivotY, double radius, bool withRed) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF pivot(area.center().x(), pivotY);
    for (int i = 0; i <= 10; ++i) {
        const double a = (1.21 + 0.59 * i / 10.0) * std::numbers::pi;
        const QPointF dir(std::cos(a), std::sin(a));
        const bool red = withRed && i >= 8;
        p.setPen(QPen(red ? QColor(222, 64, 64) : QColor(200, 206, 214), i % 5 == 0 ? 2.0 : 1.0));
        p.drawLine(pivot + dir * radius * 0.86, pivot + dir * radius);
    }
}

} // namespace

MeterGeometry meterGeometry(int width, int height, int margin) {
    MeterGeometry g;
    const int s = roundEven(width / 2.0 / 230.0 * 130.0);
    g.picture = QRect(10, 0, 71, 40);
    g.pivot = QPoint(roundEven((width - 2 * margin) / 2.0 + margin),
                     roundEven(height / 2.0 - s + s * 210.0 / 130.0));
    g.length = roundEven(s * 150.0 / 130.0);

    const int half = roundEven((width - 4 * margin) / 2.0 / 230.0 * 130.0 / 2.0);
    const int top = roundEven(height / 2.0 - half);
    const int bottom = roundEven(height / 2.0 + half);
    g.left = QRect(QPoint(margin, top), QPoint(roundEven(width / 2.0 - margin) - 1, bottom - 1));
    g.right =
        QRect(QPoint(roundEven(width / 2.0 + margin), top), QPoint(width - margin - 1, bottom - 1));
    const int cxL = roundEven((width - 4 * margin) / 4.0 + margin);
    const int cy = roundEven(height / 2.0 - half + half * 228.0 / 130.0);
    g.leftPivot = QPoint(cxL, cy);
    g.rightPivot = QPoint(width - cxL - 1, cy);
    g.doubleLength = roundEven(half * 190.0 / 130.0);
    return g;
}

TMiniSpectrum::TMiniSpectrum(QWidget* parent)
    : QWidget(parent)
    , m_gradient(4, kGradientRows, QImage::Format_ARGB32) {
    setAttribute(Qt::WA_TranslucentBackground);
    SetGradientColor(QColor(19, 151, 244));

    // The meter pictures, drawn here: a dark face with its scale, and the overlay that covers
    // the needle's foot (blue is transparent in it).
    m_meterFace = QImage(71, 40, QImage::Format_ARGB32);
    m_meterFace.fill(QColor(28, 31, 36));
    m_halfMeterFace = QImage(43, 24, QImage::Format_ARGB32);
    m_halfMeterFace.fill(QColor(28, 31, 36));
    // The overlay starts all key colour, so only the rim and ellipse drawn below survive a blit.
    m_meterOverlay = QImage(230, 130, QImage::Format_ARGB32);
    m_meterOverlay.fill(kOverlayKey);
    {
        QPainter p(&m_meterFace);
        paintScale(p, QRectF(0, 0, 71, 40), 35.4, 30, true);
    }
    {
        QPainter p(&m_halfMeterFace);
        paintScale(p, QRectF(0, 0, 43, 24), 21.1, 18, true);
    }
    {
        QPainter p(&m_meterOverlay);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(52, 56, 64));
        p.drawRect(QRect(0, 118, 230, 12)); // the meter's lower rim, over the needle's foot
        p.setBrush(QColor(70, 75, 86));
        p.drawEllipse(QPoint(115, 124), 16, 10);
    }
    resize(90, 40);
    // Called directly, so the frame and scaled pictures exist for this size before any resize
    // event arrives.
    resizeBuffer();
    m_fallTimer.setInterval(kFrameMs);
    connect(&m_fallTimer, &QTimer::timeout, this, &TMiniSpectrum::fallStep);
}

void TMiniSpectrum::SetGradientColor(const QColor& color) {
    // Columns 0 to 2 of every row get the colour and column 3 stays transparent, leaving a gap
    // between blocks; a black colour comes out wholly transparent.
    for (int y = 0; y < kGradientRows; ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_gradient.scanLine(y));
        row[0] = row[1] = row[2] = opaque(color.red(), color.green(), color.blue());
        row[3] = kTransparent;
    }
}

void TMiniSpectrum::setStyle(TSpectrumStyle style) {
    if (style == m_style)
        return;
    m_style = style;
    m_bandValues.fill(0);
}

void TMiniSpectrum::setVisualisationEnabled(bool enabled) {
    // Any fall to rest ends here, and the source's analyser follows the new state.
    m_fallTimer.stop();
    m_enabled = enabled;
    if (m_source)
        m_source->setSpectrumActive(enabled);
}

void TMiniSpectrum::resizeEvent(QResizeEvent*) {
    resizeBuffer();
}

void TMiniSpectrum::resizeBuffer() {
    m_buffer = QImage(size(), QImage::Format_ARGB32);
    m_buffer.fill(kTransparent);
    prepareMeterPictures();
}

void TMiniSpectrum::prepareMeterPictures() {
    m_geometry = meterGeometry(width(), height(), Margin);
    // Scaled once here, pixel for pixel as a stretch copy does, so no frame scales anything.
    m_meterFaceScaled = m_meterFace.scaled(m_geometry.picture.size(), Qt::IgnoreAspectRatio,
                                           Qt::FastTransformation);
    m_meterOverlayScaled = m_meterOverlay.scaled(m_geometry.picture.size(), Qt::IgnoreAspectRatio,
                                                 Qt::FastTransformation);
    // At least 1 x 1, so a widget too small for a half still scales to a real size; the half
    // overlay is the full overlay squeezed to that size.
    const QSize half = m_geometry.left.size().expandedTo(QSize(1, 1));
    m_halfMeterFaceScaled =
        m_halfMeterFace.scaled(half, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_halfMeterOverlayScaled =
        m_meterOverlay.scaled(half, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void TMiniSpectrum::fallToRest() {
    // While enabled in a meter style, the timer drives the fall, and a running fall is not
    // restarted. In any other case the widget switches off and draws once; with m_enabled cleared,
    // that leaves an empty frame.
    if (m_enabled && isMeterStyle(m_style)) {
        if (!m_fallTimer.isActive())
            m_fallTimer.start();
        return;
    }
    setVisualisationEnabled(false);
    Draw();
}

void TMiniSpectrum::fallStep() {
    if (!isMeterStyle(m_style)) {
        fallToRest(); // the style changed meanwhile: nothing to fall
        return;
    }
    m_buffer.fill(kTransparent);
    drawMeters({});
    update();
    // Example at AnalogSpeed 0.04: a needle at 0.5 reaches about 0.02 after 12 frames and drops
    // below zero on the 13th. It is then set to 0 and rests, about 650 ms after the stop.
    const bool atRest = m_leftNeedle <= 0 && (m_style == ssVU || m_rightNeedle <= 0);
    // A needle falls by AnalogSpeed a frame; one that cannot fall rests where it is.
    if (atRest || AnalogSpeed <= 0)
        setVisualisationEnabled(false); // the last frame, at rest, stays on screen
}

void TMiniSpectrum::Draw() {
    m_buffer.fill(kTransparent);
    if (m_enabled) {
        if (isMeterStyle(m_style)) {
            drawMeters(m_source ? m_source->levels() : ChannelLevels{});
        } else {
            const SpectrumBins spectrum = m_source ? m_source->spectrum() : SpectrumBins{};
            for (int i = 0; i < kBands; ++i) {
                // Band i takes the loudest of bins 4i to 4i+3 times the gain, capped at 1: a peak
                // bin of 0.1 at gain 8 gives 0.8, and one of 0.2 gives 1.
                const float* four = spectrum.data() + 4 * i;
                m_bandValues[std::size_t(i)] =
                    std::min(1.0f, std::max({four[0], four[1], four[2], four[3]}) * m_scale);
            }
            // The gain for the next frame: the first frame after a change keeps the old one.
            m_scale = m_style == ssBlock ? 7.0f : 8.0f;
            if (m_style == ssSmooth)
                drawSmooth();
            else if (m_style == ssWave)
                drawWave();
            else
                drawBlock();
        }
    }
    update();
}

// Frame column x from row fromRow down to the bottom, from the gradient's column stretched to
// the frame's height.
void TMiniSpectrum::copyGradient(int x, int fromRow, int gradientColumn) {
    // Frame row y reads gradient row y * 40 / height: at 40 rows the copy is one to one, and at 80
    // each gradient row fills two. Columns outside the frame are skipped, and a negative start
    // begins at row 0.
    const int frameHeight = m_buffer.height();
    if (x < 0 || x >= m_buffer.width())
        return;
    for (int y = std::max(fromRow, 0); y < frameHeight; ++y) {
        const int source = y * kGradientRows / frameHeight;
        reinterpret_cast<QRgb*>(m_buffer.scanLine(y))[x] =
            reinterpret_cast<const QRgb*>(m_gradient.constScanLine(source))[gradientColumn];
    }
}

void TMiniSpectrum::drawSmooth() {
    const int frameWidth = m_buffer.width();
    const int frameHeight = m_buffer.height();
    // Band i fills column i, so the first eight columns stay empty; copyGradient skips bands past
    // the frame's width. A value of 0.5 in a 40-row frame fills rows 20 to 39.
    for (int i = kFirstBand; i < frameWidth + 7 && i < kBands; ++i) {
        const float v = m_bandValues[std::size_t(i)];
        if (v > 0)
            copyGradient(i, frameHeight - int(v * frameHeight), 0);
    }
}

void TMiniSpectrum::drawWave() {
    const int frameWidth = m_buffer.width();
    const int frameHeight = m_buffer.height();
    int position = -1;
    for (int j = kFirstBand; j < frameWidth + 7 && j < kBands; ++j) {
        const float v = m_bandValues[std::size_t(j)];
        if (v <= 0)
            continue;
        // A value of 1 puts the point at row 4, and smaller values put it lower, towards half the
        // height plus 4, clamped into the frame. Silent bands are skipped and leave no point.
        const int y = std::clamp(int((1 - v) * frameHeight / 2 + 4), 0, frameHeight - 1);
        if (position < 0)
            position = y;
        const int x = j - kFirstBand;
        if (x >= frameWidth)
            break;
        const auto set = [&] { reinterpret_cast<QRgb*>(m_buffer.scanLine(position))[x] = kWhite; };
        // A point level with the last one is set once. Otherwise the run steps a row at a time in
        // this column from the last point's row to this one, so the line stays joined.
        if (position == y)
            set();
        while (position != y) {
            position += position < y ? 1 : -1;
            set();
        }
    }
}

void TMiniSpectrum::drawBlock() {
    const int frameWidth = m_buffer.width();
    const int frameHeight = m_buffer.height();
    // For a 90-wide frame the last band is 97, so groups end at bands 11, 15 and so on up to 95.
    const int lastBand = std::min(std::min(frameWidth, kBands) + 7, kBands - 1);
    // Each step covers bands k-3 to k, with its bar four columns wide starting at k-8. For k = 11
    // that paints columns 3 to 5 and leaves column 6 clear through the transparent fourth gradient
    // column.
    for (int k = kFirstBand + 3; k <= lastBand; k += 4) {
        const float m =
            std::max({m_bandValues[std::size_t(k - 3)], m_bandValues[std::size_t(k - 2)],
                      m_bandValues[std::size_t(k - 1)], m_bandValues[std::size_t(k)]});
        if (m <= 0)
            continue;
        float& peak = m_peaks[std::size_t(k / 4)];
        // The peak jumps up to a louder group at once and otherwise sinks 0.01 a frame; once at or
        // below 0.03 it is held at 0.04. A silent group skips this, so its peak keeps its value.
        peak = m >= peak ? m : peak - 0.01f;
        if (peak <= 0.03f)
            peak = 0.04f;
        const int top = frameHeight - int(m * frameHeight);
        for (int column = 0; column < 4; ++column)
            copyGradient(k - kFirstBand + column, top + 1, column);
        const int y = std::clamp(frameHeight - int(peak * frameHeight), 0, frameHeight - 1);
        // The peak mark is PenWidth rows tall and three columns wide, cut at the frame's bottom
        // and right edges.
        for (int line = 0; line < PenWidth && y + line < frameHeight; ++line) {
            auto* row = reinterpret_cast<QRgb*>(m_buffer.scanLine(y + line));
            for (int x = k - kFirstBand; x <= k - kFirstBand + 2 && x < frameWidth; ++x)
                row[x] = kWhite;
        }
    }
}

void TMiniSpectrum::blit(const QImage& picture, QRect target) {
    // The picture is read from its own origin, so it must be at least as large as target, as the
    // scaled copies are. Key-coloured pixels are skipped; the others land opaque, except black,
    // which becomes transparent.
    const QRect clipped = target.intersected(m_buffer.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y - target.top()));
        auto* to = reinterpret_cast<QRgb*>(m_buffer.scanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb pixel = from[x - target.left()];
            if (pixel != kOverlayKey)
                to[x] = opaque(qRed(pixel), qGreen(pixel), qBlue(pixel));
        }
    }
}

void TMiniSpectrum::drawMeters(ChannelLevels levels) {
    const auto follow = [this](float& position, float level) {
        // A needle jumps up to a louder level at once and otherwise falls AnalogSpeed a frame.
        // Anything that lands outside 0..1, such as a level above 1, resets it to 0.
        position = position < level ? level : position - AnalogSpeed;
        if (position < 0 || position > 1)
            position = 0;
    };
    if (m_style == ssVU) {
        // The single meter follows the mean of both channels: levels 0.6 and 0.2 give 0.4.
        follow(m_leftNeedle, (levels.left + levels.right) / 2);
        blit(m_meterFaceScaled, m_geometry.picture);
        drawNeedle(m_geometry.pivot, m_geometry.length, m_leftNeedle, 1.21f, 0.59f);
        // The overlay goes on last, so it covers the needle's foot.
        blit(m_meterOverlayScaled, m_geometry.picture);
    } else {
        follow(m_leftNeedle, levels.left);
        follow(m_rightNeedle, levels.right);
        blit(m_halfMeterFaceScaled, m_geometry.left);
        blit(m_halfMeterFaceScaled, m_geometry.right);
        drawNeedle(m_geometry.leftPivot, m_geometry.doubleLength, m_leftNeedle, 1.2f, 0.6f);
        drawNeedle(m_geometry.rightPivot, m_geometry.doubleLength, m_rightNeedle, 1.2f, 0.6f);
        blit(m_halfMeterOverlayScaled, m_geometry.left);
        blit(m_halfMeterOverlayScaled, m_geometry.right);
    }
}

void TMiniSpectrum::plot(int x, int y, float coverage) {
    if (x < 0 || y < 0 || x >= m_buffer.width() || y >= m_buffer.height())
        return;
    QRgb& pixel = reinterpret_cast<QRgb*>(m_buffer.scanLine(y))[x];
    // Blends the pen into the pixel by coverage: coverage 0.25 of pen red 87 over red 0 gives
    // 21.75, rounded to 22. A pure black result becomes transparent.
    const auto mix = [coverage](int old, int pen) {
        return roundEven((1 - coverage) * old + coverage * pen);
    };
    pixel = opaque(mix(qRed(pixel), PenColor.red()), mix(qGreen(pixel), PenColor.green()),
                   mix(qBlue(pixel), PenColor.blue()));
}

// Xiaolin Wu's anti-aliased line from the pivot to the needle's tip.
void TMiniSpectrum::drawNeedle(QPoint pivot, int length, float position, float base, float range) {
    // Position 0 points at base pi, and position 1 with AnalogMax 1 points at (base + range) pi;
    // the tip is rounded to a whole pixel.
    const double angle = (range * position * AnalogMax + base) * std::numbers::pi;
    double x0 = pivot.x(), y0 = pivot.y();
    double x1 = roundEven(pivot.x() + std::cos(angle) * length);
    double y1 = roundEven(pivot.y() + std::sin(angle) * length);
    // Steep lines swap axes so that x is always the longer run, and the ends are ordered so that x
    // grows; put swaps them back when plotting.
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double dx = x1 - x0;
    // The run is zero only when both ends are the same pixel.
    const double gradient = dx == 0 ? 1.0 : (y1 - y0) / dx;
    const auto put = [&](int a, int b, double c) {
        if (steep)
            plot(b, a, float(c));
        else
            plot(a, b, float(c));
    };
    // The ends lie on whole pixels, so each is one full pixel.
    put(int(x0), int(y0), 1.0);
    put(int(x1), int(y1), 1.0);
    double y = y0 + gradient;
    // Each inner column splits the needle between the two rows around y, by how far y lies past
    // the upper one.
    for (int x = int(x0) + 1; x < int(x1); ++x, y += gradient) {
        const int base = int(std::floor(y));
        const double fraction = y - base;
        put(x, base, 1 - fraction);
        put(x, base + 1, fraction);
    }
}

void TMiniSpectrum::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_buffer);
}

} // namespace qor
