#pragma once

#include <QImage>
#include <QMargins>
#include <QRegion>
#include <QSize>

namespace qor::skin {

// The user's tint: hue turned by hue degrees (0..360) and saturation scaled by
// (saturation + 100) / 200 (-100 grey, 100 as drawn). Alpha is kept.
QImage recolored(const QImage& image, int hue, int saturation);

// Bitmaps mark their holes in magenta (255, 0, 255): those pixels become transparent.
QImage withMagentaTransparent(const QImage& image);

// A frame stretched to size with its borders kept: corners as they are, edges stretched
// along one axis, the middle along both. Borders larger than the target are cut down.
QImage nineSlice(const QImage& frame, const QMargins& borders, QSize size);

// The fully transparent pixels of an image, as a region (for window masks).
QRegion transparentArea(const QImage& image);

} // namespace qor::skin
