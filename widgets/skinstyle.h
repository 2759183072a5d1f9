#pragma once

#include "skin/skin.h"

#include <QHash>
#include <QProxyStyle>

namespace qor {

namespace skin {
class SkinManager;
}

// Draws the standard controls of every window from the current skin's sections at the current
// tint, over Fusion. Only drawing changes: sizes, margins and hit areas stay Fusion's, so the
// windows lay out as they always have.
//
// Which section draws what (docs/skin-format.md keeps the table for skin makers):
//   FORM          windows and dialogs (not those marked kOwnFace)
//   PANEL         raised frames, menus, drop-down lists
//   GROUPBOX      group boxes
//   EDIT          line edits, spin boxes, editable combo boxes, lists and sunken frames, the
//                 frame of a check box (the mark in the accent; CHECKBOX stays blank)
//   COMBOBOX      combo boxes that are not editable
//   BUTTON        push and tool buttons, spin box and scroll bar buttons, the scroll bar
//                 handle (its face deepened towards the edge colour)
//   BUTTON_BIG    buttons of a dialog's button box (kButtonKind "big")
//   WEBBUTTON     links (kButtonKind "web"), their caption in the link colour
//   RADIOBUTTON   radio indicators (the dot in the accent)
//   TRACKBAR      slider grooves, scroll bar tracks
//   GAUGE         progress bar tracks
//   PROGRESS_THUMB(_DOWN), PROGRESS_COMPLETED: slider handles, covered part of a bar
//   BAR, BARTITLE tab bars: the other tabs and the current one; BAR also a list's column heads
//   HINT          tool tips
//   BUTTON_HUGE   the selection (Color) and the accent (HotColor), through the palette
// A section a skin lacks falls back to Fusion's drawing of that control.
class SkinStyle : public QProxyStyle {
    Q_OBJECT
public:
    // A push button's dynamic property naming its kind: "big" (BUTTON_BIG) or "web"
    // (WEBBUTTON); buttons of a QDialogButtonBox are "big" without it.
    static constexpr const char* kButtonKind = "skinButtonKind";
    // A window's dynamic property (true): it paints its whole face itself, so the style puts
    // no FORM behind it (the main window and the tray's windows).
    static constexpr const char* kOwnFace = "skinOwnFace";

    explicit SkinStyle(const skin::SkinManager& skins);

    // The application's palette, from the skin (skin::paletteOf).
    QPalette standardPalette() const override;
    void polish(QPalette& palette) override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;

    // Message boxes' icons drawn flat in the skin's colours at any size and pixel density; dialog
    // buttons without icons.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

    // A section painted into rect at the painter's device pixel ratio; false (nothing drawn)
    // when the skin has no picture for it.
    bool drawSection(QPainter* painter, const QString& section, const QRect& rect,
                     skin::FrameState state = skin::FrameState::Normal) const;
    // Normal, hot (under the mouse), pressed (sunken or on) or disabled, from a control's state.
    static skin::FrameState frameState(const QStyleOption* option);

private:
    // Reads the colours the drawing needs from the current skin.
    void readColours();
    // Restyles every window at once after a skin or tint change.
    void restyle();

    // The primitives drawn from the skin (skinstyle.cpp): each returns false when it left the
    // element to Fusion.
    bool drawSkinnedPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const;
    bool drawButtonPanel(const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const;
    bool drawCheckIndicator(const QStyleOption* option, QPainter* painter) const;
    bool drawRadioIndicator(const QStyleOption* option, QPainter* painter) const;
    // The skin's accent (focus outlines, check marks), faded on a disabled control.
    QColor accent(const QStyleOption* option) const;
    // A thin accent outline just inside rect, rounded as the skin's fields and buttons are.
    void drawFocus(QPainter* painter, const QRect& rect, const QStyleOption* option) const;

    // The complex controls and the controls drawn from several sections (skinstylecomplex.cpp):
    // each returns false when it left the control to Fusion.
    bool drawComboBox(const QStyleOptionComplex* option, QPainter* painter,
                      const QWidget* widget) const;
    bool drawSpinBox(const QStyleOptionComplex* option, QPainter* painter,
                     const QWidget* widget) const;
    bool drawSlider(const QStyleOptionComplex* option, QPainter* painter,
                    const QWidget* widget) const;
    bool drawScrollBar(const QStyleOptionComplex* option, QPainter* painter,
                       const QWidget* widget) const;
    bool drawProgressBar(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const;
    bool drawTab(ControlElement element, const QStyleOption* option, QPainter* painter,
                 const QWidget* widget) const;
    // Their helpers: a bar's picture turned along a vertical bar, a scroll bar's handle, a
    // slider's tick marks and a progress bar's covered part.
    void drawAlong(QPainter* painter, const QString& section, const QRect& rect,
                   bool vertical) const;
    void drawScrollHandle(QPainter* painter, const QRect& rect, bool horizontal,
                          skin::FrameState state) const;
    void drawTickMarks(const QStyleOptionComplex* option, QPainter* painter,
                       const QWidget* widget) const;
    void drawProgress(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    // A painting of the skin turned by degrees (after a flip top to bottom, when flipped), as
    // standing level bars and side tabs show them.
    QImage turned(const QImage& image, int degrees, bool flipped) const;

    const skin::SkinManager& m_skins;
    // The skin's colours at its tint (skin::paletteOf), and its edge line.
    QPalette m_palette;
    QColor m_edge;
    // The turned paintings by their source's cacheKey and the turn: the few that level bars and
    // tabs show, which they would otherwise turn anew on every paint.
    struct Turn {
        qint64 source = 0;
        int degrees = 0;
        bool flipped = false;
        friend bool operator==(const Turn&, const Turn&) = default;
        friend size_t qHash(const Turn& turn, size_t seed = 0) {
            return qHashMulti(seed, turn.source, turn.degrees, turn.flipped);
        }
    };
    mutable QHash<Turn, QImage> m_turned;
};

} // namespace qor
