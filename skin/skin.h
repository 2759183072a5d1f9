#pragma once

#include "skin/skindefinition.h"
#include "skin/skinpackage.h"

#include <QHash>
#include <QImage>
#include <QRegion>
#include <QSize>
#include <optional>

namespace qor::skin {

enum class FrameState { Normal, Hot, Pressed, Disabled };

// One skin ready to paint: its definition and its pictures, decoded when first painted and
// kept per scale factor and tint, so a paint only cuts and stretches.
class Skin {
public:
    static constexpr const char* kBuiltInName = "DorvanStyle";

    // Nothing when skin.ini is missing or broken, or a section names a picture the package
    // does not hold or that does not decode.
    static std::optional<Skin> fromPackage(const SkinPackage& package);
    static const Skin& builtIn();

    const SkinDefinition& definition() const { return m_definition; }
    bool hasSection(const QString& name) const;
    QColor color(const QString& section) const;
    QColor hotColor(const QString& section) const;
    QColor fontColor() const { return m_definition.fontColor; }

    // The section painted into an image of size (in device-independent pixels) at a scale
    // factor, in one of its state frames, tinted; null for a section without a picture.
    QImage paint(const QString& section, QSize size, FrameState state = FrameState::Normal,
                 qreal scale = 1.0, int hue = 0, int saturation = 100) const;
    // Where that painting is transparent, for window masks (in device-independent pixels).
    QRegion transparentArea(const QString& section, QSize size) const;
    // The package's skin_teaser picture; null when it has none.
    QImage teaser() const;

private:
    QImage paintAnew(const QString& section, QSize size, FrameState state, qreal scale, int hue,
                     int saturation) const;
    // A section's whole picture (every state frame) at a scale and tint.
    QImage picture(const SkinSection& section, qreal scale, int hue, int saturation) const;

    // What a paint was asked for; the displays ask for the same few sizes over and over.
    struct PaintKey {
        QString section;
        QSize size;
        int state = 0;
        qreal scale = 1;
        int hue = 0;
        int saturation = 0;
        friend bool operator==(const PaintKey&, const PaintKey&) = default;
        friend size_t qHash(const PaintKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.section, key.size.width(), key.size.height(), key.state,
                              key.scale, key.hue, key.saturation);
        }
    };
    static constexpr qsizetype kMaxPaintings = 512;
    static constexpr qsizetype kMaxPictures = 256;

    SkinDefinition m_definition;
    SkinPackage m_package;
    mutable QHash<QString, QImage> m_pictures;
    mutable QHash<PaintKey, QImage> m_paintings;
};

} // namespace qor::skin
