#pragma once

#include "widgets/skinbutton.h"
#include "widgets/skinwindowframe.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace qor::test {

// The window wears the skin's title bar from that section, across its whole top, instead of
// the desktop's frame, and nothing else of the window reaches up under the bar. Asked of a
// shown window, whose layout has placed its children.
inline ::testing::AssertionResult wearsTitleBar(const QWidget& window, const QString& section,
                                                bool resizable) {
    const auto* frame =
        window.findChild<const SkinWindowFrame*>(QString(), Qt::FindDirectChildrenOnly);
    if (!frame)
        return ::testing::AssertionFailure() << "no title bar";
    if (frame->titleSection() != section)
        return ::testing::AssertionFailure()
               << "drawn from " << frame->titleSection().toStdString();
    if (frame->isResizable() != resizable)
        return ::testing::AssertionFailure() << "resizable " << frame->isResizable();
    if (!window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return ::testing::AssertionFailure() << "the desktop's frame too";
    if (frame->geometry() != QRect(0, 0, window.width(), SkinWindowFrame::kTitleHeight))
        return ::testing::AssertionFailure()
               << "bar " << frame->width() << " x " << frame->height() << " at " << frame->x()
               << "," << frame->y() << " on a window " << window.width() << " wide";
    for (const QWidget* child :
         window.findChildren<const QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == frame || child->isWindow() || child->isHidden() ||
            child->objectName() == QStringLiteral("SkinWindowFrameEdge"))
            continue;
        if (child->y() < SkinWindowFrame::kTitleHeight)
            return ::testing::AssertionFailure()
                   << child->metaObject()->className() << " " << child->objectName().toStdString()
                   << " at y " << child->y();
    }
    return ::testing::AssertionSuccess();
}

} // namespace qor::test
