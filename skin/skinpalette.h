#pragma once

#include <QPalette>

namespace qor::skin {

class SkinManager;

// The colours the skinned windows' text and plain areas take from the current skin at its
// tint: the window from FORM, buttons from BUTTON, fields and lists from EDIT, tool tips from
// HINT (each its picture's middle), text from the skin's FontColor, the selection from
// BUTTON_HUGE's Color and links from its HotColor. Disabled text is faded into its background.
// A colour the skin does not give keeps the built-in skin's.
QPalette paletteOf(const SkinManager& skins);

} // namespace qor::skin
