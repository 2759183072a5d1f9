/*
 * Turns a skin package into paintable images. fromPackage parses the options text and decodes
 * every section picture once. picture decodes and tints a section's whole strip, cached by file,
 * scale and tint. paint cuts one state frame from that strip and nine-slices it to the size asked
 * for, caching the result by every parameter. Both caches are mutable, are filled from const
 * methods, and are emptied all at once when they reach their caps, while builtIn builds one
 * process-wide skin from resource files on first use.
 */
#include "skin/skin.h"

#include "skin/skinimage.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace qor::skin {

namespace {

bool isSvg(const QString& name) {
    return name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
}

// A picture at a scale: SVG drawn at that size, bitmaps stretched (and their magenta holed).
QImage decode(const QByteArray& bytes, const QString& name, qreal scale) {
    if (isSvg(name)) {
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid())
            return {};
        // An SVG renders at its declared size times the scale; an empty result or one over 8192
        // pixels on a side is refused rather than painted.
        const QSize size = (QSizeF(renderer.defaultSize()) * scale).toSize();
        if (size.isEmpty() || size.width() > 8192 || size.height() > 8192)
            return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // A picture that claims to be huge is not decoded at all.
    if (!reader.canRead() || reader.size().width() > 8192 || reader.size().height() > 8192)
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Only pictures without an alpha channel go through the magenta pass; a picture with alpha
    // keeps its magenta as drawn.
    if (!image.hasAlphaChannel())
        image = withMagentaTransparent(image);
    // Scaling comes after holing, so smoothing blends with transparent pixels rather than with
    // magenta.
    if (scale != 1.0)
        image = image.scaled((QSizeF(image.size()) * scale).toSize(), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32);
}

SkinPackage builtInFiles() {
    SkinPackage::Files files;
    const QString root = QStringLiteral(":/skins/DorvanStyle/");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.append({path.mid(root.size()), file.readAll()});
    }
    // The resources must form a package that fromPackage accepts: value() here and the dereference
    // in builtIn both take that for granted.
    return SkinPackage::fromFiles(files).value();
}

} // namespace

std::optional<Skin> Skin::fromPackage(const SkinPackage& package) {
    auto definition = parseSkinDefinition(package.optionsText());
    if (!definition)
        return std::nullopt;
    Skin skin;
    skin.m_definition = std::move(*definition);
    skin.m_package = package;
    // Every picture is decoded here once: a broken one refuses the skin, and the untinted 1x
    // pictures are ready for the first paint.
    for (const SkinSection& section : std::as_const(skin.m_definition.sections))
        if (!section.image.isEmpty() && skin.picture(section, 1.0, 0, 100).isNull())
            return std::nullopt;
    return skin;
}

const Skin& Skin::builtIn() {
    // A function-local static, built on the first call and shared for the life of the process.
    static const Skin skin = *fromPackage(builtInFiles());
    return skin;
}

bool Skin::hasSection(const QString& name) const {
    // Section keys are stored upper-cased, so lookups here ignore case; a missing section yields a
    // default SkinSection whose colours are invalid.
    return m_definition.sections.contains(name.toUpper());
}

QColor Skin::color(const QString& section) const {
    return m_definition.sections.value(section.toUpper()).color;
}

QColor Skin::hotColor(const QString& section) const {
    return m_definition.sections.value(section.toUpper()).hotColor;
}

QImage Skin::picture(const SkinSection& section, qreal scale, int hue, int saturation) const {
    // The key uses the image file, not the section, so sections that share one picture at the same
    // scale and tint share one entry, e.g. "bar.png|1.5|30|100".
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(section.image).arg(scale).arg(hue).arg(saturation);
    const auto cached = m_pictures.constFind(key);
    if (cached != m_pictures.constEnd())
        return *cached;
    // A tint starts from the untinted picture at that scale, decoded once, not from the file.
    const bool untinted = hue % 360 == 0 && saturation == 100;
    const QImage image =
        untinted ? recolored(decode(m_package.file(section.image).value_or(QByteArray()),
                                    section.image, scale),
                             0, 100)
                 : recolored(picture(section, scale, 0, 100), hue, saturation);
    // Dragging the hue slider asks for every picture at each of up to 361 tints: only the
    // latest ones are worth keeping.
    if (m_pictures.size() >= kMaxPictures)
        m_pictures.clear();
    m_pictures.insert(key, image);
    return image;
}

QImage Skin::paint(const QString& name, QSize size, FrameState state, qreal scale, int hue,
                   int saturation) const {
    // The scale is part of the key, so 1.0 and 1.25 are painted and kept separately.
    const PaintKey key{name, size, int(state), scale, hue, saturation};
    if (const auto cached = m_paintings.constFind(key); cached != m_paintings.constEnd())
        return *cached;
    QImage painted = paintAnew(name, size, state, scale, hue, saturation);
    // Resizing a window through many sizes must not keep every one of them.
    if (m_paintings.size() >= kMaxPaintings)
        m_paintings.clear();
    m_paintings.insert(key, painted);
    return painted;
}

QImage Skin::paintAnew(const QString& name, QSize size, FrameState state, qreal scale, int hue,
                       int saturation) const {
    const SkinSection section = m_definition.sections.value(name.toUpper());
    if (section.image.isEmpty() || size.isEmpty())
        return {};
    const QImage whole = picture(section, scale, hue, saturation);
    if (whole.isNull())
        return {};
    // A strip 120 wide with 4 states gives frames 30 wide; Disabled on a 2-state section takes
    // frame 1, the last. The parser keeps states at 1 or more, so this division is defined.
    const int frameWidth = whole.width() / section.states;
    const int frame = std::min(int(state), section.states - 1);
    const QImage cut = whole.copy(frame * frameWidth, 0, frameWidth, whole.height());
    // Margins are in 1x pixels: at scale 1.5 a left margin of 5 becomes qRound(7.5) = 8 pixels of
    // the scaled picture.
    const QMargins borders(
        qRound(section.margins.left() * scale), qRound(section.margins.top() * scale),
        qRound(section.margins.right() * scale), qRound(section.margins.bottom() * scale));
    // The image is made in device pixels and tagged with the scale, so its logical size is the
    // size asked for.
    QImage painted = nineSlice(cut, borders, (QSizeF(size) * scale).toSize());
    painted.setDevicePixelRatio(scale);
    return painted;
}

QRegion Skin::transparentArea(const QString& section, QSize size) const {
    // This uses the Normal state, scale 1 and no tint, so the mask follows the untinted 1x
    // painting.
    return skin::transparentArea(paint(section, size));
}

QImage Skin::teaser() const {
    // The bmp name is tried first; a file that exists but does not decode falls through to the
    // png.
    for (const char* name : {"skin_teaser.bmp", "skin_teaser.png"}) {
        const auto bytes = m_package.file(QString::fromLatin1(name));
        if (bytes) {
            QImage image = QImage::fromData(*bytes);
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

} // namespace qor::skin
