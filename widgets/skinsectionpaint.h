#pragma once

#include "skin/skinmanager.h"

#include <QMargins>
#include <QRect>

class QPainter;

namespace qor {

// The device pixel ratio painter paints at: its target's, also when a widget's painting is
// redirected to an image (QWidget::render).
qreal paintingScale(const QPainter* painter);

// A section's nine-slice borders (at 1x); none when the skin lacks it. Sections are named in
// upper case, as the skin keeps them.
QMargins sectionBorders(const skin::Skin& skin, const QString& section);

// A section over rect, cut from a painting at scale only as large as its borders and a middle
// of its own, stretched by the painter: an area that follows a window's size (its face, its
// title bar) leaves one painting in the skin's cache, not one for every size the window is
// dragged through. False (nothing drawn) when the skin has no picture for it.
bool drawStretchedSection(QPainter* painter, const skin::SkinManager& skins, const QString& section,
                          const QRect& rect, skin::FrameState state, qreal scale);

} // namespace qor
