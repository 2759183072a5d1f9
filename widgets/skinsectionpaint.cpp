#include "widgets/skinsectionpaint.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>

namespace qor {

namespace {

// The middle the piece keeps between its borders: wide enough for any pattern a skin's middle
// repeats, small enough that the piece costs little.
constexpr int kMiddle = 64;

// piece, a painting of a section with these borders (at 1x), stretched over rect as the skin
// would have painted it there.
void drawStretched(QPainter* painter, const QImage& piece, const QMargins& borders,
                   const QRect& rect, qreal scale) {
    // The piece's borders in its own pixels, cut down as the painting cut them.
    const int left = std::min(qRound(borders.left() * scale), piece.width() / 2);
    const int right = std::min(qRound(borders.right() * scale), piece.width() - left);
    const int top = std::min(qRound(borders.top() * scale), piece.height() / 2);
    const int bottom = std::min(qRound(borders.bottom() * scale), piece.height() - top);
    const qreal xs[4] = {0, qreal(left), qreal(piece.width() - right), qreal(piece.width())};
    const qreal ys[4] = {0, qreal(top), qreal(piece.height() - bottom), qreal(piece.height())};
    const QRectF target(rect);
    const qreal xd[4] = {target.left(), target.left() + left / scale,
                         target.right() - right / scale, target.right()};
    const qreal yd[4] = {target.top(), target.top() + top / scale, target.bottom() - bottom / scale,
                         target.bottom()};
    painter->save();
    // Edges and middle are even along their stretch: taking the nearest pixel keeps them
    // crisp and takes nothing from the corners beside them.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRectF from(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            const QRectF to(QPointF(xd[column], yd[row]), QPointF(xd[column + 1], yd[row + 1]));
            if (!from.isEmpty() && !to.isEmpty())
                painter->drawImage(to, piece, from);
        }
    painter->restore();
}

} // namespace

qreal paintingScale(const QPainter* painter) {
    const QPaintEngine* engine = painter->paintEngine();
    const QPaintDevice* target =
        engine && engine->paintDevice() ? engine->paintDevice() : painter->device();
    return target ? target->devicePixelRatioF() : 1.0;
}

QMargins sectionBorders(const skin::Skin& skin, const QString& section) {
    const auto& sections = skin.definition().sections;
    const auto found = sections.constFind(section);
    return found == sections.constEnd() ? QMargins() : found->margins;
}

bool drawStretchedSection(QPainter* painter, const skin::SkinManager& skins, const QString& section,
                          const QRect& rect, skin::FrameState state, qreal scale) {
    const QMargins borders = sectionBorders(skins.skin(), section);
    const QSize piece(std::min(rect.width(), borders.left() + borders.right() + kMiddle),
                      std::min(rect.height(), borders.top() + borders.bottom() + kMiddle));
    const QImage image = skins.paint(section, piece, state, scale);
    if (image.isNull())
        return false;
    if (piece == rect.size())
        painter->drawImage(rect.topLeft(), image);
    else
        drawStretched(painter, image, borders, rect, scale);
    return true;
}

} // namespace qor
