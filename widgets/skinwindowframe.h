#pragma once

#include "skin/skinmanager.h"

#include <QWidget>
#include <array>
#include <optional>

namespace qor {

class SkinButton;

// The title bar of a player window, drawn from a skin section: the window gives up the
// desktop's frame and this bar, kTitleHeight high across the window's top, shows the window's
// title in the palette's window text colour (dimmer while another window is active), moves the
// window while dragged (the window manager's move where it offers one, so snapping and the
// window's own moveEvent docking work as before) and closes it with its CLOSE_BTN. A resizable
// window is also resized from its edges and corners within its minimum and maximum sizes.
// A skin without the title section gives the bar its PANEL face (or the window's colour), one
// without CLOSE_BTN a drawn cross.
class SkinWindowFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 20;
    // How far in from a resizable window's edge a press resizes it.
    static constexpr int kResizeBorder = 4;

    // Puts a frame on window, a top-level widget, which is frameless from then on (its other
    // flags are kept). A window with a layout gets kTitleHeight added to its layout's top
    // margin; a window that places its children itself places them below kTitleHeight.
    static SkinWindowFrame* attach(QWidget& window, const skin::SkinManager& skins,
                                   const QString& titleSection, bool resizable);

    const QString& titleSection() const { return m_titleSection; }
    bool isResizable() const { return m_resizable; }
    SkinButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SkinWindowFrame(QWidget& window, const skin::SkinManager& skins, const QString& titleSection,
                    bool resizable);

    // A press that moves or resizes the window by hand, where the platform does not.
    struct Drag {
        Qt::Edges edges; // none: a move
        QPoint pressedAt;
        QRect startGeometry;
    };

    // Follows the window's width and keeps the bar and the edges above whatever the window
    // puts in later.
    void place();
    void raiseOverChildren();
    // The edges a point of the window (window coordinates) resizes; none where it does not.
    Qt::Edges edgesAt(QPoint inWindow) const;
    void showResizeCursor(QWidget& over, QPoint inWindow);
    void press(QPoint inWindow, QPoint global);
    bool follow(QPoint global);
    void release();

    QWidget& m_window;
    const skin::SkinManager& m_skins;
    QString m_titleSection;
    bool m_resizable = false;
    SkinButton* m_close = nullptr;
    // Strips along the left, right and bottom edges of a resizable window, over its children,
    // so those edges resize whatever the window shows there (the bar is the top edge).
    std::array<QWidget*, 3> m_edges{};
    std::optional<Drag> m_drag;
};

} // namespace qor
