/*
 * Pixel operations for skins: tinting by hue and saturation, turning magenta bitmap pixels into
 * holes, nine-slice stretching of one frame, and collecting fully transparent pixels into a
 * region. Each returns a new image or region and leaves its argument as it was.
 */
#include "skin/skinimage.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qor::skin {

QImage recolored(const QImage& image, int hue, int saturation) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (hue % 360 == 0 && saturation == 100)
        return out;
    // Saturation -100 gives a factor of 0 (grey), 0 gives 0.5 and 100 gives 1; 50 gives 150 / 200
    // = 0.75.
    const float factor = float(std::clamp(saturation, -100, 100) + 100) / 200.0f;
    const auto turned = [&](QRgb rgba) {
        float h = 0, s = 0, v = 0, a = 0;
        QColor::fromRgba(rgba).getHsvF(&h, &s, &v, &a);
        // getHsvF reports hue -1 for colours without hue; setting it to 0 keeps fmod's input
        // non-negative, and their saturation of 0 stays 0 after scaling.
        if (h < 0) // grey: no hue to turn
            h = 0;
        // A hue turn of 90 takes hue 0.9 to fmod(1.15, 1) = 0.15, wrapping round past red.
        h = std::fmod(h + float(hue) / 360.0f, 1.0f);
        return QColor::fromHsvF(h, std::clamp(s * factor, 0.0f, 1.0f), v, a).rgba();
    };
    // Skin pictures are drawn in a few flat colours: each is turned once, not once a pixel
    // (a tint change recolours every picture of the skin while the user drags the slider).
    QHash<QRgb, QRgb> done;
    QRgb last = 0;
    QRgb lastTurned = 0;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = row[x];
            // Fully transparent pixels are left untouched, so holes keep whatever RGB they
            // carried.
            if (qAlpha(pixel) == 0)
                continue;
            // Neighbouring pixels mostly repeat, so the hash is consulted only when the colour
            // changes; last starts at 0, a fully transparent value the loop skips, so it never
            // matches by accident.
            if (pixel != last) {
                const auto found = done.constFind(pixel);
                last = pixel;
                lastTurned =
                    found != done.constEnd() ? *found : done.insert(pixel, turned(pixel)).value();
            }
            row[x] = lastTurned;
        }
    }
    return out;
}

QImage withMagentaTransparent(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFF00FF)
                row[x] = 0;
    }
    return out;
}

QImage nineSlice(const QImage& frame, const QMargins& borders, QSize size) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (frame.isNull() || size.isEmpty())
        return out;
    // Borders that do not fit the frame or the target shrink together.
    const int left = std::min({borders.left(), frame.width() / 2, size.width() / 2});
    const int right = std::min({borders.right(), frame.width() - left - 1, size.width() - left});
    const int top = std::min({borders.top(), frame.height() / 2, size.height() / 2});
    const int bottom = std::min({borders.bottom(), frame.height() - top - 1, size.height() - top});
    // Each array holds a column's or row's four bounds in source or target; a slice of zero width
    // or height makes an invalid rect and is skipped.
    const int xs[4] = {0, left, frame.width() - right, frame.width()};
    const int ys[4] = {0, top, frame.height() - bottom, frame.height()};
    const int xd[4] = {0, left, size.width() - right, size.width()};
    const int yd[4] = {0, top, size.height() - bottom, size.height()};
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect source(QPoint(xs[column], ys[row]),
                               QPoint(xs[column + 1] - 1, ys[row + 1] - 1));
            const QRect target(QPoint(xd[column], yd[row]),
                               QPoint(xd[column + 1] - 1, yd[row + 1] - 1));
            if (source.isValid() && target.isValid())
                painter.drawImage(target, frame, source);
        }
    }
    return out;
}

QRegion transparentArea(const QImage& image) {
    QRegion region;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int x = 0;
        while (x < argb.width()) {
            if (qAlpha(row[x]) != 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < argb.width() && qAlpha(row[x]) == 0)
                ++x;
            // Each run of transparent pixels in a row adds one rectangle one pixel high.
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

} // namespace qor::skin
