#pragma once

#include <QColor>
#include <QPalette>

namespace qor::skin {

class SkinManager;

// The colours the skinned windows' text and plain areas take from the current skin at its
// tint: the window from FORM, buttons from BUTTON, fields and lists from EDIT, tool tips from
// HINT (each its picture's middle), text from the skin's FontColor, the selection from
// BUTTON_HUGE's Color and links from its HotColor. Disabled text is faded into its background.
// A colour the skin does not give keeps the built-in skin's.
QPalette paletteOf(const SkinManager& skins);

// A colour turned by a tint as the skin's pictures are, so it keeps its place on them.
QColor tinted(const QColor& colour, int hue, int saturation);

// from moved the fraction `towards` of the way to `to` (opaque).
QColor mixed(const QColor& from, const QColor& to, qreal towards);

// How far apart two colours are to the eye: the ratio of their relative luminances (1 to 21;
// text wants 3 or more on its background).
qreal contrast(const QColor& a, const QColor& b);

} // namespace qor::skin
