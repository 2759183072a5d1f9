/*
 * Builds the Qt palette for the skinned windows from the current skin at its tint. Each plain
 * colour is sampled from the middle of a section's picture painted by the skin, and sections the
 * skin lacks fall back to the built-in skin's. The text, selection and link colours come straight
 * from the skin or the manager. Shades, alternates and disabled colours are mixed from these.
 * tinted, mixed and contrast are the colour helpers the palette and other callers use.
 */
#include "skin/skinpalette.h"

#include "skin/skinimage.h"
#include "skin/skinmanager.h"

#include <algorithm>
#include <cmath>

namespace qor::skin {

namespace {

// The colours are read at the size the pictures are drawn in, where the middle is the face and
// never the edge.
constexpr QSize kSampleSize(24, 24);

// The middle of a section's picture; invalid when the skin has none there.
QColor middleOf(const Skin& skin, const QString& section, int hue, int saturation) {
    // The picture is painted at the current tint, so the sample is already tinted.
    const QImage painted =
        skin.paint(section, kSampleSize, FrameState::Normal, 1.0, hue, saturation);
    if (painted.isNull())
        return {};
    // The pixel sampled is (12, 12).
    QColor colour = painted.pixelColor(kSampleSize.width() / 2, kSampleSize.height() / 2);
    // A fully transparent middle means the section is empty there, which leads to the built-in
    // skin's colour.
    if (colour.alpha() == 0)
        return {};
    // Partial alpha is dropped, so palette colours are always opaque.
    colour.setAlpha(255);
    return colour;
}

} // namespace

QPalette paletteOf(const SkinManager& skins) {
    const Skin& skin = skins.skin();
    const Skin& builtIn = Skin::builtIn();
    const int hue = skins.hue();
    const int saturation = skins.saturation();

    // This takes the current skin's colour when it has one, else the built-in skin's at the same
    // tint.
    const auto face = [&](const char* name) {
        const QString section = QString::fromLatin1(name);
        const QColor own = middleOf(skin, section, hue, saturation);
        return own.isValid() ? own : middleOf(builtIn, section, hue, saturation);
    };
    // FontColor is a plain colour rather than a painted picture, so it must be tinted here to
    // match the pictures.
    const auto given = [&](const QColor& own, const QColor& builtInColour) {
        return tinted(own.isValid() ? own : builtInColour, hue, saturation);
    };

    const QColor window = face("FORM");
    const QColor button = face("BUTTON");
    const QColor base = face("EDIT");
    const QColor tip = face("HINT");
    const QColor text = given(skin.fontColor(), builtIn.fontColor());
    const QColor highlight = skins.highlight();
    const QColor accent = skins.highlightText();
    // The result picks which shade factors apply below. For example, a button of lightness 0.3
    // gets Light = lighter(160) rather than lighter(115).
    const bool darkButton = button.lightnessF() < 0.5;

    QPalette palette;
    // This fills all three colour groups alike. The disabled overrides further down must come
    // after it, or this would overwrite them.
    const auto set = [&palette](QPalette::ColorRole role, const QColor& colour) {
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
        palette.setColor(QPalette::Disabled, role, colour);
    };
    set(QPalette::Window, window);
    set(QPalette::WindowText, text);
    set(QPalette::Base, base);
    // Alternate rows stand out from the field by a step towards the text.
    set(QPalette::AlternateBase, mixed(base, text, 0.06));
    set(QPalette::ToolTipBase, tip);
    set(QPalette::ToolTipText, text);
    set(QPalette::PlaceholderText, mixed(text, base, 0.45));
    set(QPalette::Text, text);
    set(QPalette::Button, button);
    set(QPalette::ButtonText, text);
    set(QPalette::BrightText, text);
    set(QPalette::Highlight, highlight);
    set(QPalette::HighlightedText, text);
    set(QPalette::Link, accent);
    set(QPalette::LinkVisited, accent);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    set(QPalette::Accent, accent);
#endif
    // What Fusion still draws itself (grips, shaded lines) takes its shades from these; on a
    // dark face a lighter shade must still read as light.
    set(QPalette::Light, button.lighter(darkButton ? 160 : 115));
    set(QPalette::Midlight, mixed(button, button.lighter(darkButton ? 160 : 115), 0.5));
    set(QPalette::Mid, button.darker(darkButton ? 130 : 140));
    set(QPalette::Dark, button.darker(darkButton ? 160 : 200));
    set(QPalette::Shadow, button.darker(darkButton ? 250 : 300));

    // Disabled text sinks halfway into whatever it is written on.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, mixed(text, window, 0.5));
    // Each disabled colour is halfway between its active colour and the background it sits on.
    palette.setColor(QPalette::Disabled, QPalette::Text, mixed(text, base, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, mixed(text, button, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::ToolTipText, mixed(text, tip, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::BrightText, mixed(text, button, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, mixed(text, highlight, 0.5));
    // The placeholder already sits 45% of the way towards the base. Disabled, it moves halfway
    // again.
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText,
                     mixed(mixed(text, base, 0.45), base, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::Link, mixed(accent, base, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::LinkVisited, mixed(accent, base, 0.5));
    return palette;
}

// Hue 0 with saturation 100 is the identity tint and returns the colour untouched. Otherwise a 1 x
// 1 picture goes through recolored, the same function the pictures take, so the colour matches
// them.
QColor tinted(const QColor& colour, int hue, int saturation) {
    if (hue == 0 && saturation == 100)
        return colour;
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.setPixelColor(0, 0, colour);
    return recolored(pixel, hue, saturation).pixelColor(0, 0);
}

// This works per channel, from + (to − from) × towards, rounded. For example, black to white at
// 0.5 gives 0 + 255 × 0.5 = 127.5, which rounds to 128 for a mid grey. The alpha of both inputs is
// ignored.
QColor mixed(const QColor& from, const QColor& to, qreal towards) {
    const auto channel = [towards](int a, int b) { return qRound(a + (b - a) * towards); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// Each sRGB channel is made linear, then the channels are weighted into a luminance. Black against
// white gives luminances 0 and 1, so (1 + 0.05) / (0 + 0.05) = 21. The order of the arguments does
// not matter.
qreal contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](qreal v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace qor::skin
