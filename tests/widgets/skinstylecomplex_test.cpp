/*
 * Tests that SkinStyle paints complex controls from the skin's sections, and that it otherwise
 * behaves as Fusion does. Most tests draw a control from a hand-built style option onto a magenta
 * canvas. They then read chosen pixels and compare each with what the named section alone
 * produces. They get that from SkinManager::paint, with the same opacity, orientation and layering
 * applied. Other tests check that the geometry, hit testing, slider dragging and the fallback for
 * a skin with missing sections all match Fusion, and that parts are painted sharply at twice the
 * pixel density. Each test first selects a skin with setCurrentName and asserts that this
 * succeeded, because every expected colour depends on the current skin.
 */
#include "../skin/zipfixture.h"
#include "skin/skinmanager.h"
#include "skin/skinpalette.h"
#include "testsupport.h"
#include "widgets/skinstyle.h"

#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qor;
using skin::FrameState;

namespace {

// Magenta shows any part the style left undrawn.
const QColor kBackground(255, 0, 255);

// One part of a drawn control and the section it must show there.
struct Part {
    // A label used only in failure messages and in the key that compares the two skins' pixels.
    const char* name;
    // The skin section passed to SkinManager::paint to build the expected colour.
    QString section;
    QRect rect; // where the section is painted
    // The frame state the section is painted in for the expected pixel. It can differ from the
    // control's state, as with an inactive spin button.
    FrameState state;
    QPoint at; // the pixel compared
    // Applied once when the expected colour is composed over magenta. The slider and progress-bar
    // cases set 0.5 for a disabled control.
    qreal opacity = 1.0;
    // When true, the section is painted with width and height swapped and then rotated 270
    // degrees. A 6x200 strip is painted as 200x6, and the picture's left end ends up at the
    // bottom.
    bool standing = false; // a bar's picture turned up along a vertical bar
};

// One rendered control together with the parts to check in it. An empty parts list marks a case
// that could not be laid out, and the main test fails on it.
struct Drawn {
    QImage image;
    std::vector<Part> parts;
};

// The premultiplied format matches the painter's compositing. The magenta fill means any pixel the
// style never touched cannot match a section's colour.
QImage canvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    return image;
}

// The section's own painting over the same background, as the style should have drawn it.
QImage sectionPainted(const skin::SkinManager& skins, const Part& part) {
    // A flat part is painted at its rectangle's size. A standing one is painted lying down and
    // then turned, so its picture runs along the bar's height.
    if (!part.standing)
        return skins.paint(part.section, part.rect.size(), part.state);
    return skins.paint(part.section, part.rect.size().transposed(), part.state)
        .transformed(QTransform().rotate(270));
}

// Composes a single part on its own, for parts that nothing else overlaps.
QColor expected(const skin::SkinManager& skins, const Part& part) {
    QImage image = canvas(part.rect.size());
    QPainter painter(&image);
    painter.setOpacity(part.opacity);
    painter.drawImage(0, 0, sectionPainted(skins, part));
    painter.end();
    // part.at is in the control's coordinates, so it is shifted into the part's image. For
    // example, a rect at (40,8) and a point (52,11) read the section at (12,3).
    return image.pixelColor(part.at - part.rect.topLeft());
}

// A part drawn over the ones before it; a disabled control fades into its background as a
// whole, its parts not showing through one another.
QColor expected(const skin::SkinManager& skins, const std::vector<Part>& parts, size_t index) {
    // A fixed 400x400 layer is larger than every control drawn here, the largest being 200 pixels
    // long. Parts are placed at their own top-left in control coordinates.
    const QSize size(400, 400);
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    // Parts 0 to index are drawn at full opacity in drawing order, so later parts cover earlier
    // ones. Opacity is applied once to the merged layer, so a half-faded track does not show
    // through a half-faded thumb.
    for (size_t i = 0; i <= index; ++i)
        painter.drawImage(parts[i].rect.topLeft(), sectionPainted(skins, parts[i]));
    painter.end();
    QImage image = canvas(size);
    painter.begin(&image);
    painter.setOpacity(parts[index].opacity);
    painter.drawImage(0, 0, layer);
    painter.end();
    return image.pixelColor(parts[index].at);
}

// Compares only red, green and blue, within 8 per channel. It is used for glyphs, where
// antialiasing can shift the centre pixel slightly.
bool near(QColor a, QColor b) {
    constexpr int kTolerance = 8;
    return std::abs(a.red() - b.red()) <= kTolerance &&
           std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

// skins is declared before style, so it is constructed first and already has its folders set when
// the tests use it.
class SkinStyleComplex : public ::testing::Test {
protected:
    SkinStyleComplex() { skins.setSkinFolders({QStringLiteral(QOR_DATA_OUTPUT_DIR "/Skins")}); }
    skin::SkinManager skins;
    SkinStyle style{skins};
    const QStyle& asStyle = style; // QProxyStyle hides QStyle's default arguments
    // The reference style that every geometry and fallback comparison uses. It is owned here and
    // freed with the fixture.
    std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("Fusion"))};
};

// Normal and any other state fall to the default and stay just enabled. Disabled is State_None,
// which means without State_Enabled rather than some separate flag.
QStyle::State stateOf(FrameState state) {
    switch (state) {
    case FrameState::Hot:
        return QStyle::State_Enabled | QStyle::State_MouseOver;
    case FrameState::Pressed:
        return QStyle::State_Enabled | QStyle::State_Sunken;
    case FrameState::Disabled:
        return QStyle::State_None;
    default:
        return QStyle::State_Enabled;
    }
}

// A 160x26 combo box with every subcontrol requested, so both the frame and the arrow are drawn.
QStyleOptionComboBox comboOption(bool editable, QStyle::State state) {
    QStyleOptionComboBox option;
    option.rect = QRect(0, 0, 160, 26);
    option.editable = editable;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    // A combo box's popup open is "on", not "sunken".
    if (state & QStyle::State_Sunken)
        state = (state & ~QStyle::State_Sunken) | QStyle::State_On;
    option.state = state;
    return option;
}

// A 90x26 spin box with both steps enabled, so neither button is greyed out by its limits. The
// state applies to whichever button is passed as active.
QStyleOptionSpinBox spinOption(QStyle::SubControl active, QStyle::State state) {
    QStyleOptionSpinBox option;
    option.rect = QRect(0, 0, 90, 26);
    option.frame = true;
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.activeSubControls = active;
    option.state = state;
    return option;
}

// The value 50 of 0 to 100 puts the handle in the middle of the groove. That leaves the covered
// picture on one side and the bare track on the other for sampling.
QStyleOptionSlider sliderOption(Qt::Orientation orientation, QStyle::State state) {
    QStyleOptionSlider option;
    const bool horizontal = orientation == Qt::Horizontal;
    option.rect = horizontal ? QRect(0, 0, 200, 22) : QRect(0, 0, 22, 200);
    option.orientation = orientation;
    // With upsideDown set, the covered part of a vertical slider runs up from the bottom, which
    // the vertical case samples near strip.bottom().
    option.upsideDown = !horizontal; // a vertical slider's minimum is at the bottom
    option.minimum = 0;
    option.maximum = 100;
    option.sliderPosition = option.sliderValue = 50;
    option.singleStep = 1;
    option.pageStep = 10;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    // A pressed slider marks its handle as active, so the thumb shows its pressed section.
    if (state & QStyle::State_Sunken)
        option.activeSubControls = QStyle::SC_SliderHandle;
    option.state = state | (horizontal ? QStyle::State_Horizontal : QStyle::State_None);
    return option;
}

// A vertical 14x200 bar at position 0 puts the handle at the top of the groove. This keeps the
// groove's lower end bare, so the track can be sampled 12 pixels above its bottom.
QStyleOptionSlider scrollOption(QStyle::SubControl active, QStyle::State state) {
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 14, 200);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 100;
    option.pageStep = 20;
    option.singleStep = 1;
    option.sliderPosition = option.sliderValue = 0;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = active;
    option.state = state;
    return option;
}

// Horizontal bars are 200x20 and vertical ones 9x200. Passing maximum 0 with value 0 gives a range
// of 0 to 0, which the busy-bar test uses. Text stays hidden unless a test turns it on.
QStyleOptionProgressBar progressOption(Qt::Orientation orientation, int value, int maximum = 100) {
    QStyleOptionProgressBar option;
    option.rect = orientation == Qt::Horizontal ? QRect(0, 0, 200, 20) : QRect(0, 0, 9, 200);
    option.minimum = 0;
    option.maximum = maximum;
    option.progress = value;
    option.textVisible = false;
    option.state = QStyle::State_Enabled |
                   (orientation == Qt::Horizontal ? QStyle::State_Horizontal : QStyle::State_None);
    return option;
}

// Parts are left empty for the caller to fill with the places it expects.
Drawn drawComplex(const QStyle& style, QStyle::ComplexControl control,
                  const QStyleOptionComplex& option) {
    QImage image = canvas(option.rect.size());
    QPainter painter(&image);
    style.drawComplexControl(control, &option, &painter);
    return {image, {}};
}

// Every control in every state: each part shows its section's own pixels, in both shipped
// skins, and the light skin's differ from the built-in one's.
TEST_F(SkinStyleComplex, EachPartShowsItsSectionInEachState) {
    using Case = std::function<Drawn(FrameState)>;
    // Calling through a QStyle reference lets the lambdas use subControlRect without a widget
    // argument.
    const QStyle& s = style;
    // Each case draws one control in the given frame state and lists the parts it must show: the
    // section, the rectangle, the state to paint it in and the pixel to compare.
    const std::vector<std::pair<const char*, Case>> cases = {
        {"combo box",
         [&](FrameState state) {
             const auto option = comboOption(false, stateOf(state));
             Drawn drawn = drawComplex(s, QStyle::CC_ComboBox, option);
             // (4,13) is near the left edge at the vertical middle of the 26-pixel frame, clear of
             // the arrow glyph on the right.
             drawn.parts.push_back({"frame", "COMBOBOX", option.rect, state, {4, 13}});
             return drawn;
         }},
        {"editable combo box",
         [&](FrameState state) {
             const auto option = comboOption(true, stateOf(state));
             Drawn drawn = drawComplex(s, QStyle::CC_ComboBox, option);
             // An editable combo box is expected to show the EDIT section at the same point, not
             // COMBOBOX.
             drawn.parts.push_back({"field", "EDIT", option.rect, state, {4, 13}});
             return drawn;
         }},
        {"spin box",
         [&](FrameState state) {
             const auto option = spinOption(QStyle::SC_SpinBoxUp, stateOf(state));
             Drawn drawn = drawComplex(s, QStyle::CC_SpinBox, option);
             const QRect up = s.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp);
             const QRect down =
                 s.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown);
             // The pressed state belongs to the up button. The field beside it is expected to show
             // Hot rather than Pressed, and otherwise to follow the control's state.
             const FrameState field = state == FrameState::Pressed ? FrameState::Hot : state;
             // The down button is not active, so it stays Normal unless the whole control is
             // disabled.
             const FrameState idle =
                 state == FrameState::Disabled ? FrameState::Disabled : FrameState::Normal;
             drawn.parts.push_back({"field", "EDIT", option.rect, field, {4, 13}});
             drawn.parts.push_back(
                 {"up button", "BUTTON", up, state, up.topLeft() + QPoint(2, up.height() / 2)});
             drawn.parts.push_back({"down button", "BUTTON", down, idle,
                                    down.topLeft() + QPoint(2, down.height() / 2)});
             return drawn;
         }},
        {"horizontal slider",
         [&](FrameState state) {
             const auto option = sliderOption(Qt::Horizontal, stateOf(state));
             Drawn drawn = drawComplex(s, QStyle::CC_Slider, option);
             const QRect groove =
                 s.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove);
             const QRect handle =
                 s.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
             // A 6-pixel strip centred in the groove. For a 22-pixel groove at the top, this gives
             // (22-6)/2 = 8, so rows 8 to 13.
             const QRect strip(groove.left(), groove.top() + (groove.height() - 6) / 2,
                               groove.width(), 6);
             // A 12x8 thumb centred on Fusion's handle rectangle.
             QRect thumb(0, 0, 12, 8);
             thumb.moveCenter(handle.center());
             // The slider's sections are always painted Normal. Disabled is shown only by the 0.5
             // opacity, and Pressed only by the thumb's own section.
             const qreal opacity = state == FrameState::Disabled ? 0.5 : 1.0;
             const QString thumbSection =
                 state == FrameState::Pressed ? "PROGRESS_THUMB_DOWN" : "PROGRESS_THUMB";
             // The track is sampled 12 pixels from the right end and the covered part 12 pixels
             // from the left. With the handle at the middle, neither point falls under the thumb.
             drawn.parts.push_back({"track", "TRACKBAR", strip, FrameState::Normal,
                                    QPoint(strip.right() - 12, strip.center().y()), opacity});
             drawn.parts.push_back({"covered", "PROGRESS_COMPLETED", strip, FrameState::Normal,
                                    QPoint(strip.left() + 12, strip.center().y()), opacity});
             drawn.parts.push_back(
                 {"thumb", thumbSection, thumb, FrameState::Normal, thumb.center(), opacity});
             return drawn;
         }},
        {"vertical slider",
         [&](FrameState state) {
             const auto option = sliderOption(Qt::Vertical, stateOf(state));
             Drawn drawn = drawComplex(s, QStyle::CC_Slider, option);
             const QRect groove =
                 s.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove);
             // The strip is centred across the groove's width. Because the slider is upside down,
             // the track is sampled near the top and the standing covered picture near the bottom.
             const QRect strip(groove.left() + (groove.width() - 6) / 2, groove.top(), 6,
                               groove.height());
             const qreal opacity = state == FrameState::Disabled ? 0.5 : 1.0;
             drawn.parts.push_back({"track", "TRACKBAR", strip, FrameState::Normal,
                                    QPoint(strip.center().x(), strip.top() + 12), opacity});
             drawn.parts.push_back({"covered", "PROGRESS_COMPLETED", strip, FrameState::Normal,
                                    QPoint(strip.center().x(), strip.bottom() - 12), opacity,
                                    true});
             return drawn;
         }},
        {"scroll bar",
         [&](FrameState state) {
             // The handle and the back arrow are the active parts in turn.
             Drawn drawn;
             // Each active part is drawn separately, so the back arrow is checked in its own state
             // while the handle is active in the first drawing.
             for (const auto active : {QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarSubLine}) {
                 const auto option = scrollOption(active, stateOf(state));
                 const auto rect = [&](QStyle::SubControl part) {
                     return s.subControlRect(QStyle::CC_ScrollBar, &option, part);
                 };
                 const Drawn one = drawComplex(s, QStyle::CC_ScrollBar, option);
                 const QRect part = rect(active);
                 const QRect groove = rect(QStyle::SC_ScrollBarGroove);
                 const QRect add = rect(QStyle::SC_ScrollBarAddLine);
                 // If either rectangle is empty, the case returns no parts, and the caller's
                 // ASSERT_FALSE on empty parts reports it.
                 if (part.isEmpty() || add.isEmpty())
                     return Drawn{};
                 // The track and the forward arrow are never active here, so they show Normal, or
                 // Disabled for a disabled bar.
                 const FrameState idle =
                     state == FrameState::Disabled ? FrameState::Disabled : FrameState::Normal;
                 // In the order they are drawn; the handle has a test of its own.
                 std::vector<Part> parts = {{"track", "TRACKBAR", groove, idle,
                                             QPoint(groove.left() + 3, groove.bottom() - 12)}};
                 // The back arrow is listed only when it is the active part. In the handle pass
                 // its appearance is not checked.
                 if (active == QStyle::SC_ScrollBarSubLine)
                     parts.push_back(
                         {"back arrow", "BUTTON", part, state, part.topLeft() + QPoint(3, 2)});
                 parts.push_back(
                     {"forward arrow", "BUTTON", add, idle, add.topLeft() + QPoint(3, 2)});
                 // The parts of the second drawing are looked up in an image of their own.
                 if (drawn.image.isNull()) {
                     drawn = {one.image, parts};
                 } else {
                     for (size_t i = 0; i < parts.size(); ++i)
                         EXPECT_EQ(one.image.pixelColor(parts[i].at), expected(skins, parts, i))
                             << parts[i].name;
                 }
             }
             return drawn;
         }},
        {"progress bar",
         [&](FrameState state) {
             // The option's state is replaced so that the frame state applies, while the bar stays
             // horizontal.
             auto option = progressOption(Qt::Horizontal, 50);
             option.state = stateOf(state) | QStyle::State_Horizontal;
             QImage image = canvas(option.rect.size());
             QPainter painter(&image);
             s.drawControl(QStyle::CE_ProgressBar, &option, &painter);
             painter.end();
             const QRect groove = s.subElementRect(QStyle::SE_ProgressBarGroove, &option);
             // The covered picture is expected inside the contents rectangle, inset 2 pixels on
             // every side.
             const QRect inner =
                 s.subElementRect(QStyle::SE_ProgressBarContents, &option).adjusted(2, 2, -2, -2);
             // At value 50, the covered part fills the left half. It is sampled 12 pixels from the
             // inner left edge, and the bare gauge 12 pixels from the right end.
             const qreal opacity = state == FrameState::Disabled ? 0.5 : 1.0;
             return Drawn{image,
                          {{"gauge", "GAUGE", groove, FrameState::Normal,
                            QPoint(groove.right() - 12, groove.center().y()), opacity},
                           {"covered", "PROGRESS_COMPLETED", inner, FrameState::Normal,
                            QPoint(inner.left() + 12, inner.center().y()), opacity}}};
         }},
        {"level bar",
         [&](FrameState) {
             // The playlist window's level meters: standing, filling from the bottom.
             const auto option = progressOption(Qt::Vertical, 30);
             // The state is ignored, so all four states draw the same 30-percent level bar. The
             // gauge is sampled at (4,20), near the top and above the filled part.
             QImage image = canvas(option.rect.size());
             QPainter painter(&image);
             s.drawControl(QStyle::CE_ProgressBar, &option, &painter);
             painter.end();
             const QRect inner =
                 s.subElementRect(QStyle::SE_ProgressBarContents, &option).adjusted(2, 2, -2, -2);
             // The covered picture is sampled 10 pixels above the inner bottom, standing, inside
             // the 30 percent filled from below.
             return Drawn{image,
                          {{"gauge", "GAUGE", option.rect, FrameState::Normal, QPoint(4, 20)},
                           {"covered", "PROGRESS_COMPLETED", inner, FrameState::Normal,
                            QPoint(inner.center().x(), inner.bottom() - 10), 1.0, true}}};
         }},
    };

    // Holds DorvanStyle's pixel for each control, part and state. DorvanStyle must be drawn first
    // so that every Light pixel has a filled entry to differ from.
    std::map<std::string, QColor> builtIn;
    for (const QString name : {"DorvanStyle", "Light"}) {
        ASSERT_TRUE(skins.setCurrentName(name));
        for (const auto& [control, draw] : cases) {
            for (const FrameState state :
                 {FrameState::Normal, FrameState::Hot, FrameState::Pressed, FrameState::Disabled}) {
                // Every case is run for all four frame states in each skin.
                const Drawn drawn = draw(state);
                ASSERT_FALSE(drawn.parts.empty()) << control;
                for (size_t i = 0; i < drawn.parts.size(); ++i) {
                    const Part& part = drawn.parts[i];
                    const std::string where = name.toStdString() + ", " + control + ", " +
                                              part.name + ", state " + std::to_string(int(state));
                    // The pixel compared is solid in the section's picture, so it tells the
                    // section and its state apart from anything drawn under it.
                    ASSERT_EQ(sectionPainted(skins, part)
                                  .pixelColor(part.at - part.rect.topLeft())
                                  .alpha(),
                              255)
                        << where;
                    // The drawn pixel must equal the composed expectation exactly, with no
                    // tolerance.
                    const QColor pixel = drawn.image.pixelColor(part.at);
                    EXPECT_EQ(pixel, expected(skins, drawn.parts, i)) << where;
                    const std::string key =
                        std::string(control) + part.name + std::to_string(int(state));
                    if (name == "DorvanStyle")
                        builtIn[key] = pixel;
                    else
                        EXPECT_NE(pixel, builtIn[key]) << where;
                }
            }
        }
    }
}

// A scroll bar's handle stands out of its track at a glance in both shipped skins (BUTTON's
// face alone is nearly the track's white in the light one), still showing its state.
TEST_F(SkinStyleComplex, ScrollBarHandleStandsOutOfItsTrack) {
    // For each skin, the handle's centre colour is collected in each state. Each new colour must
    // differ from the earlier ones, so Normal, Hot and Pressed give three different faces.
    for (const QString name : {"DorvanStyle", "Light"}) {
        ASSERT_TRUE(skins.setCurrentName(name));
        std::vector<QColor> faces;
        for (const FrameState state : {FrameState::Normal, FrameState::Hot, FrameState::Pressed}) {
            const auto option = scrollOption(QStyle::SC_ScrollBarSlider, stateOf(state));
            const QRect handle =
                asStyle.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider);
            const QRect groove =
                asStyle.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove);
            const QImage image = drawComplex(style, QStyle::CC_ScrollBar, option).image;
            const QColor face = image.pixelColor(handle.center());
            const QColor track = image.pixelColor(groove.center().x(), groove.bottom() - 12);
            const std::string where = name.toStdString() + ", state " + std::to_string(int(state));
            // Checks that the track sample point is not under the handle. Otherwise the track
            // comparison would read the handle.
            ASSERT_FALSE(handle.contains(groove.center().x(), groove.bottom() - 12)) << where;
            // Since bottom() is top + height - 1, the point bottom() - 12 is row height - 13 of
            // the groove's own picture.
            EXPECT_EQ(track, skins.paint("TRACKBAR", groove.size())
                                 .pixelColor(groove.width() / 2, groove.height() - 13))
                << where;
            // skin::contrast between the handle face and the track must reach at least 1.3. The
            // failure message prints both colours by name.
            EXPECT_GE(skin::contrast(face, track), 1.3)
                << where << ": " << face.name().toStdString() << " on "
                << track.name().toStdString();
            for (const QColor& other : faces)
                EXPECT_NE(face, other) << where;
            faces.push_back(face);
        }
    }
}

// The arrows and the focus outline are drawn over the sections, in the text colour and the
// skin's accent.
TEST_F(SkinStyleComplex, GlyphsInTheTextColourAndFocusInTheAccent) {
    // A distinctive green ButtonText makes the arrow glyph easy to tell apart from the skin's
    // pixels. near() allows for antialiasing.
    auto option = comboOption(false, QStyle::State_Enabled);
    option.palette.setColor(QPalette::ButtonText, QColor(10, 200, 30));
    const QRect arrow =
        asStyle.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow);
    Drawn drawn = drawComplex(style, QStyle::CC_ComboBox, option);
    EXPECT_PRED2(near, drawn.image.pixelColor(arrow.center()), QColor(10, 200, 30));

    // With focus, the top edge's middle pixel must be exactly skins.highlightText(), and the frame
    // at (4,13) must match COMBOBOX painted Hot.
    option.state |= QStyle::State_HasFocus;
    drawn = drawComplex(style, QStyle::CC_ComboBox, option);
    EXPECT_EQ(drawn.image.pixelColor(option.rect.width() / 2, 0), skins.highlightText());
    // A focused combo box is drawn hot.
    const QColor hot =
        expected(skins, {"", "COMBOBOX", option.rect, FrameState::Hot, QPoint(4, 13)});
    EXPECT_EQ(drawn.image.pixelColor(4, 13), hot);

    // SC_None leaves no arrow active, so the back arrow's glyph is checked on an idle button.
    auto scroll = scrollOption(QStyle::SC_None, QStyle::State_Enabled);
    scroll.palette.setColor(QPalette::ButtonText, QColor(10, 200, 30));
    const QRect back =
        asStyle.subControlRect(QStyle::CC_ScrollBar, &scroll, QStyle::SC_ScrollBarSubLine);
    drawn = drawComplex(style, QStyle::CC_ScrollBar, scroll);
    EXPECT_PRED2(near, drawn.image.pixelColor(back.center()), QColor(10, 200, 30));
}

// At twice the pixel density the parts are painted at that density, pixel for pixel, not
// stretched from their normal size: the slider's thumb and a standing level bar's picture.
TEST_F(SkinStyleComplex, SharpAtTwiceThePixelDensity) {
    constexpr qreal kScale = 2.0;
    // The image has twice as many pixels, and its device pixel ratio is set to 2. The style paints
    // in the control's logical coordinates, and each logical pixel covers 2x2 image pixels.
    const auto draw = [&](QSize size, const std::function<void(QPainter*)>& paint) {
        QImage image((QSizeF(size) * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kScale);
        image.fill(kBackground);
        QPainter painter(&image);
        paint(&painter);
        return image;
    };
    // Every solid pixel of picture shows at (2 x at) in image.
    const auto expectPainted = [](const QImage& image, const QImage& picture, QPoint at,
                                  const char* what) {
        // Requiring more than a third of the picture to be opaque keeps the check from passing on
        // a nearly transparent picture.
        int solid = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).alpha() == 255) {
                    ++solid;
                    // at is logical, so the picture's device pixels start at at*2. A picture
                    // stretched from normal size would not match pixel for pixel.
                    ASSERT_EQ(image.pixelColor(at * 2 + QPoint(x, y)), picture.pixelColor(x, y))
                        << what << " at " << x << "," << y;
                }
        EXPECT_GT(solid, picture.width() * picture.height() / 3) << what;
    };

    const auto slider = sliderOption(Qt::Horizontal, QStyle::State_Enabled);
    const QImage sliderImage = draw(slider.rect.size(), [&](QPainter* painter) {
        style.drawComplexControl(QStyle::CC_Slider, &slider, painter);
    });
    QRect thumb(0, 0, 12, 8);
    thumb.moveCenter(
        asStyle.subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle).center());
    // The expected thumb is painted by the skin at scale 2 directly, at the same 12x8 centred
    // place as in the main test.
    expectPainted(sliderImage,
                  skins.paint("PROGRESS_THUMB", thumb.size(), FrameState::Normal, kScale),
                  thumb.topLeft(), "thumb");

    // Value 100 fills the whole contents, so the entire standing picture is visible to compare.
    const auto level = progressOption(Qt::Vertical, 100);
    const QImage levelImage = draw(level.rect.size(), [&](QPainter* painter) {
        style.drawControl(QStyle::CE_ProgressBar, &level, painter);
    });
    const QRect inner =
        asStyle.subElementRect(QStyle::SE_ProgressBarContents, &level).adjusted(2, 2, -2, -2);
    expectPainted(
        levelImage,
        skins.paint("PROGRESS_COMPLETED", inner.size().transposed(), FrameState::Normal, kScale)
            .transformed(QTransform().rotate(270)),
        inner.topLeft(), "level");
}

// A progress bar's text over its covered part stands out from the skin's picture, on the dark
// skin and the light one.
TEST_F(SkinStyleComplex, ProgressTextReadsOverTheCoveredPart) {
    for (const QString name : {"DorvanStyle", "Light"}) {
        ASSERT_TRUE(skins.setCurrentName(name));
        auto option = progressOption(Qt::Horizontal, 100);
        // The style's own palette is used, so the text colour is the one the style chooses for
        // this skin.
        option.palette = style.standardPalette();
        option.text = QStringLiteral("100%");
        const auto draw = [&](bool text) {
            option.textVisible = text;
            QImage image = canvas(option.rect.size());
            QPainter painter(&image);
            style.drawControl(QStyle::CE_ProgressBar, &option, &painter);
            return image;
        };
        const QImage bare = draw(false);
        const QImage labelled = draw(true);
        // Tracks the highest contrast between the labelled and the bare drawing at any pixel,
        // starting from 1. Somewhere the text must reach a contrast of 4.
        qreal best = 1;
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x)
                best = std::max(best,
                                skin::contrast(labelled.pixelColor(x, y), bare.pixelColor(x, y)));
        EXPECT_GE(best, 4.0) << name.toStdString();
    }
}

// An undetermined progress bar shows a part of the covered picture somewhere along it.
TEST_F(SkinStyleComplex, BusyProgressBarShowsAMovingPart) {
    // Minimum and maximum both 0 make a busy bar with no known progress.
    const auto option = progressOption(Qt::Horizontal, 0, 0);
    QImage image = canvas(option.rect.size());
    QPainter painter(&image);
    style.drawControl(QStyle::CE_ProgressBar, &option, &painter);
    painter.end();
    // inner is the bar inset by 2 pixels, 196x16 here. completed is painted at that size and gauge
    // at the full bar's size, so each is read in its own coordinates.
    const QRect inner = option.rect.adjusted(2, 2, -2, -2);
    const QImage completed = skins.paint("PROGRESS_COMPLETED", inner.size());
    const QImage gauge = skins.paint("GAUGE", option.rect.size());
    int covered = 0;
    int bare = 0;
    // The middle row is scanned, skipping 4 pixels at each end. Every pixel counts as covered,
    // bare or neither, by exact match.
    for (int x = inner.left() + 4; x < inner.right() - 4; ++x) {
        const int y = inner.top() + inner.height() / 2;
        const QColor pixel = image.pixelColor(x, y);
        covered += pixel == completed.pixelColor(x - inner.left(), y - inner.top());
        bare += pixel == gauge.pixelColor(x, y);
    }
    // For a 196-pixel inner width, more than 24 pixels must show the covered picture and more than
    // 98 the bare gauge. That is a moving piece, neither empty nor full.
    EXPECT_GT(covered, inner.width() / 8);
    EXPECT_GT(bare, inner.width() / 2);
}

// The playlist tabs: the current one from BARTITLE over the whole tab, the others from BAR,
// stepped back from the top; under the mouse a tab lightens. The captions are written in the
// window's text colour at the skin's tint, as the rest of the window's text.
TEST_F(SkinStyleComplex, TabsShowTheCurrentOneFromItsOwnSection) {
    // A tint of 150 must change the window text colour from the skin's plain font colour, which is
    // checked below, so the text tests can tell the two apart.
    skins.setHue(150);
    for (const QString name : {"DorvanStyle", "Light"}) {
        ASSERT_TRUE(skins.setCurrentName(name));
        QTabBar bar;
        bar.setStyle(&style);
        // No expanding and no base, so the tab rectangles match the size hint and nothing is drawn
        // over the tabs' lower edge.
        bar.setExpanding(false);
        bar.setDrawBase(false);
        for (const char* caption : {"First", "Second", "Third"})
            bar.addTab(caption);
        // Tab 1 is current. It alone is expected to fill its whole rectangle, while the others
        // start 2 pixels lower.
        bar.setCurrentIndex(1);
        bar.resize(bar.sizeHint());
        QImage image = canvas(bar.size());
        bar.render(&image);
        for (int i = 0; i < bar.count(); ++i) {
            const bool current = i == 1;
            const QRect rect = current ? bar.tabRect(i) : bar.tabRect(i).adjusted(0, 2, 0, 0);
            const Part part{"tab", current ? "BARTITLE" : "BAR", rect, FrameState::Normal,
                            rect.topLeft() + QPoint(3, 3)};
            EXPECT_EQ(image.pixelColor(part.at), expected(skins, part))
                << name.toStdString() << " tab " << i;
        }

        // A standalone 80x24 top tab, drawn straight through the style, so its hover and text can
        // be checked without a tab bar.
        QStyleOptionTab option;
        option.rect = QRect(0, 0, 80, 24);
        option.shape = QTabBar::RoundedNorth;
        option.text = QStringLiteral("MMMMMM");
        option.palette = style.standardPalette();
        const QColor text = option.palette.color(QPalette::WindowText);
        ASSERT_NE(text, skins.skin().fontColor()) << "the tint left the text colour as it was";
        const auto draw = [&](QStyle::ControlElement element, QStyle::State state) {
            QStyleOptionTab tab = option;
            tab.state = state;
            QImage image = canvas(tab.rect.size());
            QPainter painter(&image);
            style.drawControl(element, &tab, &painter);
            return image;
        };
        const QImage normal = draw(QStyle::CE_TabBarTabShape, QStyle::State_Enabled);
        const QImage hot =
            draw(QStyle::CE_TabBarTabShape, QStyle::State_Enabled | QStyle::State_MouseOver);
        // Under the mouse, the tab's shape at (5,12) must change colour.
        EXPECT_NE(hot.pixelColor(5, 12), normal.pixelColor(5, 12)) << name.toStdString();

        // The current tab's text in the window's text colour, the others' fainter.
        const auto textPixels = [&](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == text;
            return count;
        };
        EXPECT_GT(
            textPixels(draw(QStyle::CE_TabBarTab, QStyle::State_Enabled | QStyle::State_Selected)),
            0)
            << name.toStdString();
        EXPECT_EQ(textPixels(draw(QStyle::CE_TabBarTab, QStyle::State_Enabled)), 0)
            << name.toStdString();
    }
}

// A skin that lacks any section a control is drawn from leaves the whole control to Fusion,
// never a mixture of the skin's parts and Fusion's: this one has only the track.
TEST_F(SkinStyleComplex, AControlMissingASectionIsFusions) {
    // A skin with only MAIN and TRACKBAR sections, both from one 8x8 solid square. It is zipped
    // into a temporary folder, which becomes the only skin folder.
    const QByteArray ini = "[GLOBALINFO]\r\nAUTHOR=Me\r\n[MAIN]\r\nImage=face.svg\r\n"
                           "[TRACKBAR]\r\nImage=face.svg\r\nMargins=2,2,2,2\r\n";
    const QByteArray face = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                            "<rect width=\"8\" height=\"8\" fill=\"#336699\"/></svg>";
    QTemporaryDir folder;
    test::writeFile(folder.filePath("Bare.asz"),
                    test::makeZip({{"skin.ini", ini}, {"face.svg", face}}));
    skins.setSkinFolders({folder.path()});
    ASSERT_TRUE(skins.setCurrentName("Bare"));

    const auto combo = comboOption(false, QStyle::State_Enabled);
    const auto spin = spinOption(QStyle::SC_SpinBoxUp, QStyle::State_Enabled);
    const auto slider = sliderOption(Qt::Horizontal, QStyle::State_Enabled);
    const auto scroll = scrollOption(QStyle::SC_ScrollBarSlider, QStyle::State_Enabled);
    for (const auto& [control, option] :
         std::vector<std::pair<QStyle::ComplexControl, const QStyleOptionComplex*>>{
             {QStyle::CC_ComboBox, &combo},
             {QStyle::CC_SpinBox, &spin},
             {QStyle::CC_Slider, &slider},
             {QStyle::CC_ScrollBar, &scroll}})
        EXPECT_EQ(drawComplex(style, control, *option).image,
                  drawComplex(*fusion, control, *option).image)
            << control;

    const auto progress = progressOption(Qt::Horizontal, 40);
    QStyleOptionTab tab;
    tab.rect = QRect(0, 0, 80, 24);
    tab.text = QStringLiteral("Tab");
    tab.state = QStyle::State_Enabled | QStyle::State_Selected;
    for (const auto& [element, option] :
         std::vector<std::pair<QStyle::ControlElement, const QStyleOption*>>{
             {QStyle::CE_ProgressBar, &progress}, {QStyle::CE_TabBarTab, &tab}}) {
        const auto draw = [&](const QStyle& with) {
            QImage image = canvas(option->rect.size());
            QPainter painter(&image);
            with.drawControl(element, option, &painter);
            return image;
        };
        // The progress bar and the tab fall back to Fusion in the same way.
        EXPECT_EQ(draw(style), draw(*fusion)) << element;
    }
}

// Sizes, hit areas and the parts' places are Fusion's, so layouts and clicks do not move.
TEST_F(SkinStyleComplex, HitAreasAreFusions) {
    const auto combo = comboOption(true, QStyle::State_Enabled);
    const auto spin = spinOption(QStyle::SC_None, QStyle::State_Enabled);
    const auto slider = sliderOption(Qt::Horizontal, QStyle::State_Enabled);
    const auto scroll = scrollOption(QStyle::SC_None, QStyle::State_Enabled);
    const std::vector<std::pair<QStyle::ComplexControl, const QStyleOptionComplex*>> controls = {
        {QStyle::CC_ComboBox, &combo},
        {QStyle::CC_SpinBox, &spin},
        {QStyle::CC_Slider, &slider},
        {QStyle::CC_ScrollBar, &scroll}};
    for (const auto& [control, option] : controls) {
        // The first 16 subcontrol bits are compared for every control, including bits that do not
        // apply to it.
        for (int bit = 0; bit < 16; ++bit) {
            const auto part = QStyle::SubControl(1 << bit);
            EXPECT_EQ(asStyle.subControlRect(control, option, part),
                      fusion->subControlRect(control, option, part))
                << control << " " << bit;
        }
        // Every third pixel is hit-tested. ASSERT stops at the first disagreement, so a broken map
        // reports one point rather than hundreds.
        for (int y = 0; y < option->rect.height(); y += 3)
            for (int x = 0; x < option->rect.width(); x += 3)
                ASSERT_EQ(asStyle.hitTestComplexControl(control, option, QPoint(x, y)),
                          fusion->hitTestComplexControl(control, option, QPoint(x, y)))
                    << control << " at " << x << "," << y;
    }
    const auto progress = progressOption(Qt::Horizontal, 40);
    // The progress bar's groove, contents and label rectangles must also equal Fusion's.
    for (const auto element : {QStyle::SE_ProgressBarGroove, QStyle::SE_ProgressBarContents,
                               QStyle::SE_ProgressBarLabel})
        EXPECT_EQ(asStyle.subElementRect(element, &progress),
                  fusion->subElementRect(element, &progress));
}

// A slider the user drags moves just as it does under Fusion.
TEST_F(SkinStyleComplex, DraggedSliderMoves) {
    // The final values reached under SkinStyle and under Fusion, which must agree.
    int moved[2] = {};
    const QStyle* styles[2] = {&style, fusion.get()};
    for (int i = 0; i < 2; ++i) {
        QSlider slider(Qt::Horizontal);
        // setStyle takes a non-const pointer, while styles holds const ones.
        slider.setStyle(const_cast<QStyle*>(styles[i]));
        slider.setRange(0, 100);
        slider.setValue(20);
        slider.resize(220, 22);
        slider.show();
        // An option matching the slider's range and value is built so the style can place the
        // handle. The press lands on its centre.
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = 0;
        option.maximum = 100;
        option.sliderPosition = option.sliderValue = 20;
        const QPoint grip =
            slider.style()
                ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
                .center();
        // The press must grab the handle, or the later move would page the slider instead of
        // dragging it.
        QTest::mousePress(&slider, Qt::LeftButton, {}, grip);
        EXPECT_TRUE(slider.isSliderDown());
        // An 80-pixel drag to the right must carry the value from 20 past 50.
        QTest::mouseMove(&slider, grip + QPoint(80, 0));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, grip + QPoint(80, 0));
        moved[i] = slider.value();
        // Puts the slider back on the application style before it is destroyed at the end of the
        // iteration.
        slider.setStyle(nullptr);
    }
    EXPECT_GT(moved[0], 50);
    EXPECT_EQ(moved[0], moved[1]);
}

} // namespace
