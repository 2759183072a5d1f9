/*
 * Checks that SkinStyle draws controls, check marks, focus outlines, window faces, menus, tool
 * tips, message-box signs and column heads from the current skin. Each picture is compared pixel
 * by pixel with what SkinManager::paint makes of the matching section. The fixture points the
 * manager at the built skins and at a temporary Skins folder. It installs a new SkinStyle as the
 * application's style and afterwards puts back the earlier style and palette. Helpers render one
 * widget off screen at a pixel density, report the first differing pixel, and count pixels near a
 * colour.
 */
#include "../skin/zipfixture.h"
#include "skin/skinmanager.h"
#include "skin/skinpalette.h"
#include "testsupport.h"
#include "widgets/skinstyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace qor;
using skin::FrameState;

namespace {

// The widget alone, without its parent's background, at a device pixel ratio.
QImage rendered(QWidget& widget, qreal scale = 1.0,
                QWidget::RenderFlags flags = QWidget::DrawChildren) {
    // The image is in device pixels: a 75 x 25 button at scale 2.0 gives 150 x 50. The ratio set
    // below lets the widget paint in its own logical coordinates.
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // Starting from transparent, and without DrawWindowBackground by default, leaves only what the
    // widget itself draws.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), flags);
    return image;
}

// Where two images first differ, for the failure message.
std::string firstDifference(const QImage& a, const QImage& b) {
    // Only the area both images share is searched, so images that differ in size alone give
    // "nowhere".
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixelColor(x, y).name(QColor::HexArgb),
                         b.pixelColor(x, y).name(QColor::HexArgb))
                    .toStdString();
    return "nowhere";
}

// Pixels of image within a few levels of colour.
int pixelsNear(const QImage& image, const QColor& colour, QRect area = {}) {
    if (area.isNull())
        area = QRect(QPoint(), image.size());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Near means opaque above alpha 200, with each channel within 11 levels of the colour.
            if (pixel.alpha() > 200 && std::abs(pixel.red() - colour.red()) < 12 &&
                std::abs(pixel.green() - colour.green()) < 12 &&
                std::abs(pixel.blue() - colour.blue()) < 12)
                ++count;
        }
    return count;
}

class SkinStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second folder, in the temporary home, is where a test can write a skin of its own.
        manager.setSkinFolders({QStringLiteral(QOR_DATA_OUTPUT_DIR "/Skins"), home.file("Skins")});
        // The style name and palette are kept first, because installing the style and changing
        // skins alter the application's palette.
        m_styleName = QApplication::style()->name();
        m_palette = QApplication::palette();
        style = new SkinStyle(manager);
        QApplication::setStyle(style); // the application owns it from here
    }
    void TearDown() override {
        QApplication::setStyle(QStyleFactory::create(m_styleName));
        QApplication::setPalette(m_palette);
        // Tool tips keep a palette of their own, so it is restored separately.
        QToolTip::setPalette(m_palette);
    }

    // The skin's accent is its palette's Link colour.
    QColor accent() const { return skin::paletteOf(manager).color(QPalette::Link); }

    test::TempHome home;
    skin::SkinManager manager;
    SkinStyle* style = nullptr;

private:
    QString m_styleName;
    QPalette m_palette;
};

// Each control in each state is exactly its section's picture in that state, at both pixel
// densities: drawn from the skin, at the painter's scale, and nothing of Fusion's left over.
TEST_F(SkinStyleTest, ControlsAreTheirSectionsInEachState) {
    // make builds the control under a given parent. An empty section means the expected picture is
    // fully transparent.
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        QString section; // empty: nothing drawn
        FrameState state;
    };
    // Each factory fixes the control's size, so the section can be painted at exactly that size
    // for comparison.
    const auto button = [](std::function<void(QPushButton*)> setUp) {
        return [setUp](QWidget* parent) -> QWidget* {
            auto* b = new QPushButton(parent);
            b->setFixedSize(75, 25);
            setUp(b);
            return b;
        };
    };
    const auto edit = [](std::function<void(QLineEdit*)> setUp) {
        return [setUp](QWidget* parent) -> QWidget* {
            auto* e = new QLineEdit(parent);
            e->setFixedSize(120, 22);
            setUp(e);
            return e;
        };
    };
    const auto tool = [](bool checked) {
        return [checked](QWidget* parent) -> QWidget* {
            auto* t = new QToolButton(parent);
            t->setAutoRaise(true);
            t->setCheckable(true);
            t->setChecked(checked);
            t->setFixedSize(90, 22);
            return t;
        };
    };
    // Flat buttons and auto-raise tool buttons draw nothing at rest, but a frame under the mouse
    // or when checked. A read-only edit is drawn in the disabled state. A button inside a dialog
    // button box, or one whose kind is "big", uses BUTTON_BIG.
    const Case cases[] = {
        {"button", button([](QPushButton*) {}), "BUTTON", FrameState::Normal},
        {"button under the mouse",
         button([](QPushButton* b) { b->setAttribute(Qt::WA_UnderMouse); }), "BUTTON",
         FrameState::Hot},
        {"button pressed", button([](QPushButton* b) { b->setDown(true); }), "BUTTON",
         FrameState::Pressed},
        {"button disabled", button([](QPushButton* b) { b->setEnabled(false); }), "BUTTON",
         FrameState::Disabled},
        {"flat button", button([](QPushButton* b) { b->setFlat(true); }), "", FrameState::Normal},
        {"flat button under the mouse", button([](QPushButton* b) {
             b->setFlat(true);
             b->setAttribute(Qt::WA_UnderMouse);
         }),
         "BUTTON", FrameState::Hot},
        {"big button",
         button([](QPushButton* b) { b->setProperty(SkinStyle::kButtonKind, "big"); }),
         "BUTTON_BIG", FrameState::Normal},
        {"link button",
         button([](QPushButton* b) { b->setProperty(SkinStyle::kButtonKind, "web"); }), "WEBBUTTON",
         FrameState::Normal},
        {"dialog's button",
         [](QWidget* parent) -> QWidget* {
             // The button box is a child of parent, so it goes with it. The button inside it is
             // what gets rendered.
             auto* b = new QPushButton(new QDialogButtonBox(parent));
             b->setFixedSize(75, 25);
             return b;
         },
         "BUTTON_BIG", FrameState::Normal},
        {"edit", edit([](QLineEdit*) {}), "EDIT", FrameState::Normal},
        {"edit under the mouse", edit([](QLineEdit* e) { e->setAttribute(Qt::WA_UnderMouse); }),
         "EDIT", FrameState::Hot},
        {"edit disabled", edit([](QLineEdit* e) { e->setEnabled(false); }), "EDIT",
         FrameState::Disabled},
        {"edit read-only", edit([](QLineEdit* e) { e->setReadOnly(true); }), "EDIT",
         FrameState::Disabled},
        {"auto-raise tool button", tool(false), "", FrameState::Normal},
        {"auto-raise tool button on", tool(true), "BUTTON", FrameState::Pressed},
    };
    // 2 skins times 15 cases times 2 scales gives 60 renderings.
    for (const char* skinName : {"DorvanStyle", "Light"}) {
        ASSERT_TRUE(manager.setCurrentName(QString::fromLatin1(skinName)));
        for (const Case& c : cases) {
            for (const qreal scale : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << skinName << ", " << c.name << " at " << scale);
                // A fresh parent on each pass deletes the control made for that pass.
                QWidget parent;
                QWidget* control = c.make(&parent);
                const QImage image = rendered(*control, scale);
                QImage expected;
                if (c.section.isEmpty()) {
                    expected = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
                    expected.setDevicePixelRatio(scale);
                    expected.fill(Qt::transparent);
                } else {
                    // Painting the section with the same scale gives an image in device pixels,
                    // like the rendering.
                    expected = manager.paint(c.section, control->size(), c.state, scale);
                }
                ASSERT_EQ(image.size(), expected.size());
                // QImage equality also compares formats, so the expected picture takes the
                // rendering's format and only the pixels decide.
                expected = expected.convertToFormat(image.format());
                EXPECT_EQ(image, expected) << firstDifference(image, expected);
            }
        }
    }
}

// Check marks and radio dots are the accent on the skin's field; the keyboard focus is an
// accent outline on every kind of control.
TEST_F(SkinStyleTest, IndicatorsAndFocusInTheAccent) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* check = new QCheckBox(&window);
    auto* radio = new QRadioButton(&window);
    auto* push = new QPushButton(QStringLiteral("OK"), &window);
    auto* edit = new QLineEdit(&window);
    auto* labelled = new QCheckBox(QStringLiteral("Labelled"), &window);
    for (QWidget* w : std::initializer_list<QWidget*>{check, radio, push, edit, labelled})
        layout->addWidget(w);
    // The indicators are looked at without the focus outline around them.
    check->setFocusPolicy(Qt::NoFocus);
    radio->setFocusPolicy(Qt::NoFocus);
    window.show();
    window.activateWindow();
    // Focus, and with it the outline, needs the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QColor accent = this->accent();

    QStyleOptionButton option;
    option.initFrom(check);
    // The indicator's box comes from the skin style's own geometry, so the pixel checks look where
    // the mark is drawn.
    const QRect box = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    // Unchecked, the box holds no accent. Its top middle is the EDIT section painted at the box's
    // size, which is the skin's field.
    EXPECT_EQ(pixelsNear(rendered(*check), accent, box), 0);
    EXPECT_EQ(rendered(*check).pixelColor(box.topLeft() + QPoint(box.width() / 2, 0)),
              manager.paint("EDIT", box.size()).pixelColor(box.width() / 2, 0));
    check->setChecked(true);
    // More than 8 accent pixels means a check mark was drawn.
    EXPECT_GT(pixelsNear(rendered(*check), accent, box), 8);
    check->setTristate(true);
    check->setCheckState(Qt::PartiallyChecked);
    // The partial state fills at least the box's centre with the accent.
    EXPECT_EQ(rendered(*check).pixelColor(box.center()), accent);

    option.initFrom(radio);
    const QRect dot = style->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    EXPECT_NE(rendered(*radio).pixelColor(dot.center()), accent);
    radio->setChecked(true);
    EXPECT_EQ(rendered(*radio).pixelColor(dot.center()), accent);

    // Each control shows no accent without focus and more than 10 accent pixels with it. The push
    // button, the edit and the labelled check box are each checked this way.
    for (QWidget* control : std::initializer_list<QWidget*>{push, edit, labelled}) {
        SCOPED_TRACE(control->metaObject()->className());
        control->clearFocus();
        EXPECT_EQ(pixelsNear(rendered(*control), accent), 0);
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        EXPECT_GT(pixelsNear(rendered(*control), accent), 10);
    }
}

// Windows and dialogs stand on the skin's window face; pop-up menus on its panel with the
// selection's colour; a window that paints its own face gets nothing behind it.
TEST_F(SkinStyleTest, WindowsMenusAndTips) {
    manager.setCurrentName(QStringLiteral("Light"));
    QDialog dialog;
    // A window face is the skin's picture at the window's size, corners, edges and middle.
    for (const QSize size : {QSize(200, 120), QSize(641, 487)})
        for (const qreal scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << size.width() << " at " << scale);
            dialog.resize(size);
            // Only the window background is drawn, so the face can be compared with the FORM
            // section alone.
            const QImage face = rendered(dialog, scale, QWidget::DrawWindowBackground);
            // Its rounded corners show the window's colour under them.
            QImage form(face.size(), QImage::Format_ARGB32_Premultiplied);
            form.setDevicePixelRatio(scale);
            form.fill(dialog.palette().color(QPalette::Window));
            QPainter(&form).drawImage(
                0, 0, manager.paint("FORM", dialog.size(), FrameState::Normal, scale));
            // The edge and middle points differ in the reference, so matching both proves the face
            // follows FORM's shape rather than a flat fill.
            EXPECT_NE(form.pixelColor(0, 60), form.pixelColor(100, 60));
            // The points are the left edge, the middle, near the top-left corner, near the
            // bottom-right corner and the bottom edge. They are in device pixels at either scale.
            for (const QPoint at : {QPoint(0, 60), QPoint(100, 60), QPoint(2, 2),
                                    QPoint(face.width() - 3, face.height() - 2),
                                    QPoint(face.width() / 2, face.height() - 1)})
                EXPECT_EQ(face.pixelColor(at), form.pixelColor(at)) << at.x() << ", " << at.y();
        }
    // This is FORM at the dialog's last size, 641 x 487, at scale 1.
    const QImage form = manager.paint("FORM", dialog.size());

    QWidget own;
    // With kOwnFace set, the left edge at (0, 60) must not be FORM's edge: the style paints
    // nothing behind the window.
    own.setProperty(SkinStyle::kOwnFace, true);
    own.resize(200, 120);
    EXPECT_NE(rendered(own, 1.0, QWidget::DrawWindowBackground).pixelColor(0, 60),
              form.pixelColor(0, 60));

    QMenu menu;
    menu.addAction(QStringLiteral("First"));
    QAction* separator = menu.addSeparator();
    QAction* second = menu.addAction(QStringLiteral("Second"));
    // The menu is polished before its size hint is taken, so the hint reflects the installed
    // style.
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    menu.setActiveAction(second);
    const QImage shown = rendered(menu, 1.0, QWidget::DrawWindowBackground);
    const QRect row = menu.actionGeometry(second);
    const QPalette palette = skin::paletteOf(manager);
    // Four pixels in from the right end of the active row, away from the text, is the skin's
    // Highlight colour.
    EXPECT_EQ(shown.pixelColor(row.right() - 4, row.center().y()),
              palette.color(QPalette::Highlight));
    const QRect first = menu.actionGeometry(menu.actions().first());
    const QImage panel = manager.paint("PANEL", menu.size());
    // The inactive first row shows PANEL's middle at that point, and the separator shows PANEL's
    // left edge at mid height.
    EXPECT_EQ(shown.pixelColor(first.right() - 4, first.center().y()),
              panel.pixelColor(menu.width() / 2, 4));
    const QRect line = menu.actionGeometry(separator);
    EXPECT_EQ(shown.pixelColor(line.center()), panel.pixelColor(0, menu.height() / 2)); // edge

    QToolTip::showText(QPoint(100, 100), QStringLiteral("A tip"));
    QWidget* tip = nullptr;
    // QToolTip shows its text in a top-level widget of class QTipLabel, found here by class name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->palette().color(QPalette::ToolTipBase), palette.color(QPalette::ToolTipBase));
    const QImage hint = manager.paint("HINT", tip->size());
    const QImage tipShown = rendered(*tip, 1.0, QWidget::DrawWindowBackground);
    for (const QPoint at :
         {QPoint(tip->width() - 3, tip->height() / 2), QPoint(0, tip->height() / 2)})
        EXPECT_EQ(tipShown.pixelColor(at), hint.pixelColor(at)) << at.x(); // face and edge
    // The tip is hidden so it does not stay open for later tests.
    QToolTip::hideText();
}

// A skin or tint change restyles what is open: new colours for every widget, new pictures
// in every window, even when the colours stay the same.
TEST_F(SkinStyleTest, SkinAndTintChangesRestyleOpenWindows) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Text"), &dialog);
    auto* button = new QPushButton(&dialog);
    layout->addWidget(label);
    layout->addWidget(button);
    // Without focus, the button's picture has no outline and can equal the bare BUTTON section.
    button->setFocusPolicy(Qt::NoFocus);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage before = rendered(*button);

    // Turning the hue changes the section pictures. The posted events carry the new palette to the
    // widgets before the render.
    manager.setHue(180);
    QCoreApplication::sendPostedEvents(); // the palette change reaches the widgets
    const QImage turned = rendered(*button);
    EXPECT_NE(turned, before);
    EXPECT_EQ(turned, manager.paint("BUTTON", button->size()).convertToFormat(turned.format()));
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              skin::paletteOf(manager).color(QPalette::WindowText));

    // Sampled at the top middle of the dialog's face, before switching to Light, which must be
    // more than 100 levels lighter there.
    const QColor darkFace = rendered(dialog).pixelColor(dialog.width() / 2, 2);
    // The hue goes back to 0 before the switch, so the lightness check compares Light untinted.
    manager.setHue(0);
    manager.setCurrentName(QStringLiteral("Light"));
    QCoreApplication::sendPostedEvents();
    const QPalette light = skin::paletteOf(manager);
    EXPECT_GT(rendered(dialog).pixelColor(dialog.width() / 2, 2).lightness(),
              darkFace.lightness() + 100);
    for (QWidget* w : std::initializer_list<QWidget*>{&dialog, label, button})
        EXPECT_EQ(w->palette().color(QPalette::Window), light.color(QPalette::Window))
            << w->metaObject()->className();
    // The application's palette is checked too, not only the open widgets'.
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), light.color(QPalette::Base));

    // The same skin again: no colour changes, and still every window paints anew.
    QCoreApplication::processEvents();
    int paints = 0;
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c)
            : count(c) {}
        // The filter returns false, so each paint event still reaches the dialog after it is
        // counted.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
    } counter(paints);
    dialog.installEventFilter(&counter);
    manager.setCurrentName(QStringLiteral("Light"));
    // At least one paint must follow choosing the current skin again, though no colour changed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, test::deadline(2000)));
    dialog.removeEventFilter(&counter);
}

// A message box's icon is a sign in the skin's accent, drawn at the box's size and pixel density,
// and its buttons carry their captions alone.
TEST_F(SkinStyleTest, MessageBoxesShowTheSkinsSignsAndPlainButtons) {
    for (const QString name : {"DorvanStyle", "Light"}) {
        ASSERT_TRUE(manager.setCurrentName(name));
        for (const auto icon : {QMessageBox::Question, QMessageBox::Information}) {
            QMessageBox box(icon, QStringLiteral("Title"), QStringLiteral("Text"),
                            QMessageBox::Yes | QMessageBox::No);
            // QMessageBox gives its icon label the object name qt_msgboxex_icon_label, which is
            // how the sign's picture is reached.
            const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
            ASSERT_NE(label, nullptr);
            const QImage sign = label->pixmap().toImage();
            ASSERT_FALSE(sign.isNull());
            // Inside the round sign, beside the mark in its middle.
            EXPECT_EQ(sign.pixelColor(sign.width() * 3 / 10, sign.height() / 2), accent())
                << name.toStdString() << ", icon " << int(icon);
            const auto buttons = box.findChild<QDialogButtonBox*>()->buttons();
            ASSERT_EQ(buttons.size(), 2);
            for (const QAbstractButton* button : buttons)
                EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
        }
    }
    // At twice the density the sign is drawn with twice the pixels, not scaled up.
    for (const auto kind : {QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxInformation,
                            QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical}) {
        // A 32 x 32 pixmap asked for at ratio 2.0 must come back with 64 x 64 pixels and ratio
        // 2.0.
        const QPixmap sharp = style->standardIcon(kind).pixmap(QSize(32, 32), 2.0);
        EXPECT_EQ(sharp.size(), QSize(64, 64)) << int(kind);
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0) << int(kind);
        const QImage image = sharp.toImage();
        // The edge of the sign's curve stays within a pixel or two of softening.
        int soft = 0;
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = image.pixelColor(x, image.height() * 2 / 3).alpha();
            soft += alpha > 0 && alpha < 255;
        }
        EXPECT_LE(soft, 4) << int(kind);
    }
}

// A list's column heads are BAR's face in each skin, not Fusion's shaded buttons.
TEST_F(SkinStyleTest, ColumnHeadsAreTheSkinsBar) {
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    QHeaderView header(Qt::Horizontal);
    header.setModel(&model);
    // The sections take 160 of the 240 pixels, leaving 80 empty after the last one.
    header.resize(240, header.sizeHint().height());
    header.resizeSection(0, 80);
    header.resizeSection(1, 80);
    for (const QString name : {"DorvanStyle", "Light"}) {
        ASSERT_TRUE(manager.setCurrentName(name));
        QCoreApplication::sendPostedEvents();
        const QImage shown = rendered(header);
        const QSize section(80, header.height());
        // Right of the caption, in the first head and in the empty area after the last.
        const QPoint at(section.width() - 8, section.height() / 2);
        EXPECT_EQ(shown.pixelColor(at), manager.paint("BAR", section).pixelColor(at))
            << name.toStdString();
        const QSize empty(header.width() - header.length(), header.height());
        // The empty area must be wider than 16 pixels, so the sample 8 pixels from its right end
        // falls inside it.
        ASSERT_GT(empty.width(), 16);
        EXPECT_EQ(shown.pixelColor(header.width() - 8, at.y()),
                  manager.paint("BAR", empty).pixelColor(empty.width() - 8, at.y()))
            << name.toStdString();
    }
}

// A skin without a control's section leaves that control to Fusion, untouched.
TEST_F(SkinStyleTest, ASectionTheSkinLacksIsFusions) {
    // The skin holds only GLOBALINFO and MAIN sections and one picture, so it has no section for
    // buttons.
    const QByteArray ini = "[GLOBALINFO]\r\nAUTHOR=Me\r\n[MAIN]\r\nImage=main.svg\r\n";
    const QByteArray main = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                            "<rect width=\"8\" height=\"8\" fill=\"#336699\"/></svg>";
    // Written into the temporary home's Skins folder, the second folder the manager searches.
    test::writeFile(home.file("Skins/Bare.asz"),
                    test::makeZip({{"skin.ini", ini}, {"main.svg", main}}));
    ASSERT_TRUE(manager.setCurrentName(QStringLiteral("Bare")));
    // fusion is declared before parent, so the buttons are destroyed while the style they use
    // still exists.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget parent;
    auto* skinned = new QPushButton(QStringLiteral("OK"), &parent);
    auto* plain = new QPushButton(QStringLiteral("OK"), &parent);
    plain->setStyle(fusion.get());
    // Both buttons get the same size, so their renderings can be compared whole.
    for (QPushButton* b : {skinned, plain})
        b->resize(80, 26);
    EXPECT_EQ(rendered(*skinned), rendered(*plain));
}

} // namespace
