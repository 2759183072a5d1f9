#include "../skin/zipfixture.h"
#include "skin/skinmanager.h"
#include "skin/skinpalette.h"
#include "testsupport.h"
#include "widgets/skinbutton.h"
#include "widgets/skinwindowframe.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qor;

namespace {

constexpr int kBar = SkinWindowFrame::kTitleHeight;

// A window that counts its closings and, when asked, refuses them.
class Window : public QWidget {
public:
    using QWidget::QWidget;
    int closes = 0;
    bool refuses = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        if (refuses)
            event->ignore();
    }
};

// What the window shows on the screen now (the offscreen platform's own backing store), after
// every pending repaint: whether a change repainted the bar. (Offscreen, at a scale factor,
// this holds the window's top-left part only.)
QImage onScreen(QWidget& window) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}
// The bar's left half, away from the close button, which repaints on its own.
QImage bar(const QImage& image) {
    return image.copy(0, 0, image.width() / 2, qRound(kBar * image.devicePixelRatio()));
}
QImage belowTheBar(const QImage& image) {
    const int top = qRound(kBar * image.devicePixelRatio());
    return image.copy(0, top, image.width(), image.height() - top);
}

// The pixels the bar draws, at its pixel density, that the section paints opaque and neither
// the title (left of textRight) nor the close button covers, compared with the section's own
// painting at that density; the first that differs, if any.
::testing::AssertionResult barIsSection(SkinWindowFrame& frame, const skin::SkinManager& skins,
                                        int textRight) {
    const QImage drawn = frame.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal scale = frame.devicePixelRatioF();
    const QImage expected =
        skins.paint(frame.titleSection(), frame.size(), skin::FrameState::Normal, scale)
            .convertToFormat(QImage::Format_ARGB32);
    if (drawn.size() != expected.size())
        return ::testing::AssertionFailure()
               << "drawn " << drawn.width() << " x " << drawn.height() << ", painted "
               << expected.width() << " x " << expected.height();
    const QRect close = frame.closeButton()->geometry();
    const QRect button(close.topLeft() * scale, close.size() * scale);
    int compared = 0, opaque = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = qRound(textRight * scale); x < drawn.width(); ++x) {
            if (button.contains(x, y))
                continue;
            ++opaque;
            if (qAlpha(expected.pixel(x, y)) < 255)
                continue;
            ++compared;
            if (drawn.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        }
    }
    if (compared < opaque * 3 / 4)
        return ::testing::AssertionFailure() << "only " << compared << " pixels compared";
    return ::testing::AssertionSuccess();
}

struct Framed {
    skin::SkinManager skins;
    Window window;
    SkinWindowFrame* frame = nullptr;

    Framed(const QString& section, bool resizable, Qt::WindowFlags flags = Qt::Tool) {
        window.setWindowFlags(flags);
        window.setMinimumSize(150, 80);
        window.resize(240, 120);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(4, 4, 4, 4);
        // The skin's colours at its tint, as the skin style gives every window.
        window.setPalette(skin::paletteOf(skins));
        QObject::connect(&skins, &skin::SkinManager::skinChanged, &window,
                         [this] { window.setPalette(skin::paletteOf(skins)); });
        frame = SkinWindowFrame::attach(window, skins, section, resizable);
    }
    QRect closeRect() const { return frame->closeButton()->geometry(); }
    QColor textColour() const { return window.palette().color(QPalette::WindowText); }
};

// How many pixels of the bar left of the close button are in the colour.
int titlePixels(Framed& framed, const QColor& colour) {
    const QImage drawn = framed.frame->grab().toImage();
    const int right = qRound((framed.closeRect().left() - 4) * drawn.devicePixelRatio());
    int count = 0;
    for (int x = 0; x < right; ++x)
        for (int y = 0; y < drawn.height(); ++y)
            count += drawn.pixelColor(x, y) == colour;
    return count;
}

TEST(SkinWindowFrame, MakesTheWindowFramelessKeepingItsKindAndMakesRoomInItsLayout) {
    for (const Qt::WindowType kind : {Qt::Tool, Qt::Dialog, Qt::Window}) {
        Framed framed(QStringLiteral("PLS_TITLE"), true, kind | Qt::WindowStaysOnTopHint);
        const Qt::WindowFlags flags = framed.window.windowFlags();
        EXPECT_TRUE(flags & Qt::FramelessWindowHint) << kind;
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint) << kind;
        EXPECT_EQ(framed.window.windowType(), kind);
        EXPECT_EQ(framed.window.layout()->contentsMargins(), QMargins(4, 4 + kBar, 4, 4));
        framed.window.show();
        EXPECT_EQ(framed.frame->geometry(), QRect(0, 0, 240, kBar));
        framed.window.resize(300, 200);
        EXPECT_EQ(framed.frame->geometry(), QRect(0, 0, 300, kBar));
        EXPECT_EQ(framed.closeRect().right(), 300 - 3);
        EXPECT_EQ(framed.closeRect().size(), QSize(17, 17));
        // The close button takes a click to its very edge, beside the resizing edge.
        const QRect close = framed.closeRect();
        for (const QPoint at : {close.topRight(), close.bottomRight(), close.center()})
            EXPECT_EQ(framed.window.childAt(at), framed.frame->closeButton()) << kind;
    }
}

TEST(SkinWindowFrame, DrawsItsSectionAndTheWindowsTitleThatFitsBeforeTheCloseButton) {
    for (const char* section : {"PLS_TITLE", "QUEUE_TITL", "OPTN_TITLE"}) {
        Framed framed(QLatin1StringView(section), false);
        framed.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed.window));
        const QImage untitled = onScreen(framed.window);
        EXPECT_TRUE(barIsSection(*framed.frame, framed.skins, 0)) << section;

        // The title shows as soon as it is set, in the skin's font colour, and a long one
        // stops short of the button.
        framed.window.setWindowTitle(QStringLiteral("Playlist ") + QString(200, u'W'));
        const QImage titled = onScreen(framed.window);
        EXPECT_TRUE(bar(titled) != bar(untitled)) << section << ": the title did not show";
        EXPECT_TRUE(belowTheBar(titled) == belowTheBar(untitled)) << section;
        const int textRight = framed.closeRect().left() - 4;
        EXPECT_TRUE(barIsSection(*framed.frame, framed.skins, textRight)) << section;
        EXPECT_GT(titlePixels(framed, framed.skins.skin().fontColor()), 30) << section;
    }
}

// A tint turns the bar and its title as it turns the window's other text.
TEST(SkinWindowFrame, TintChangesRepaintTheBar) {
    Framed framed(QStringLiteral("ABOUT_TITLE"), false);
    framed.window.setWindowTitle(QStringLiteral("About ") + QString(20, u'H'));
    framed.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed.window));
    const struct {
        const char* what;
        void (*change)(skin::SkinManager&);
    } changes[] = {{"hue", [](skin::SkinManager& s) { s.setHue(120); }},
                   {"saturation", [](skin::SkinManager& s) { s.setSaturation(-60); }}};
    for (const auto& change : changes) {
        const QImage before = onScreen(framed.window);
        change.change(framed.skins);
        EXPECT_TRUE(bar(onScreen(framed.window)) != bar(before))
            << change.what << ": the bar was not repainted";
        const int textRight = framed.closeRect().left() - 4;
        EXPECT_TRUE(barIsSection(*framed.frame, framed.skins, textRight)) << change.what;
        ASSERT_NE(framed.textColour(), framed.skins.skin().fontColor()) << change.what;
        EXPECT_GT(titlePixels(framed, framed.textColour()), 30) << change.what;
    }
}

// Without the desktop's frame the bar shows which window has the keyboard: the one in the
// background writes its title dimmer.
TEST(SkinWindowFrame, TheTitleOfAWindowInTheBackgroundIsDimmer) {
    Framed first(QStringLiteral("PLS_TITLE"), true);
    Framed second(QStringLiteral("QUEUE_TITL"), true);
    first.window.setWindowTitle(QStringLiteral("Playlist ") + QString(20, u'H'));
    second.window.move(300, 200);
    for (Framed* framed : {&first, &second}) {
        framed->window.show();
        framed->window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&framed->window));
    }
    ASSERT_FALSE(first.window.isActiveWindow());
    EXPECT_EQ(titlePixels(first, first.textColour()), 0);
    EXPECT_FALSE(barIsSection(*first.frame, first.skins, 0)) << "the title is gone";
    first.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first.window));
    EXPECT_GT(titlePixels(first, first.textColour()), 30);
}

// Resizing a window through many widths leaves one painting of its bar in the skin's cache,
// which so never fills up and lets the other windows' paintings go with it.
TEST(SkinWindowFrame, ResizingLeavesTheSkinsOtherPaintingsCached) {
    Framed framed(QStringLiteral("PLS_TITLE"), true);
    framed.window.show();
    const QImage main = framed.skins.paint(QStringLiteral("MAIN"), QSize(275, 116));
    for (int width = 200; width < 800; ++width) {
        framed.window.resize(width, 120);
        framed.frame->grab();
    }
    EXPECT_EQ(framed.skins.paint(QStringLiteral("MAIN"), QSize(275, 116)).cacheKey(),
              main.cacheKey());
    EXPECT_TRUE(barIsSection(*framed.frame, framed.skins, 0));
}

// A skin without the window's title section or CLOSE_BTN: the bar shows the skin's panel face,
// or else the window's colour, and a cross in the text colour still closes the window.
TEST(SkinWindowFrame, ASkinWithoutTheBarsSectionsStillShowsABarAndAWayToClose) {
    const QByteArray face = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                            "<rect width=\"8\" height=\"8\" fill=\"#336699\"/></svg>";
    const struct {
        const char* name;
        QByteArray ini;
        bool panel;
    } cases[] = {
        {"Paneled", "[GLOBALINFO]\r\nAUTHOR=Me\r\n[PANEL]\r\nImage=face.svg\r\nMargins=2,2,2,2\r\n",
         true},
        {"Bare", "[GLOBALINFO]\r\nAUTHOR=Me\r\n", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        test::writeFile(folder.filePath(QStringLiteral("%1.asz").arg(c.name)),
                        test::makeZip({{"skin.ini", c.ini}, {"face.svg", face}}));
        Framed framed(QStringLiteral("PLS_TITLE"), false);
        framed.skins.setSkinFolders({folder.path()});
        ASSERT_TRUE(framed.skins.setCurrentName(QString::fromLatin1(c.name))) << c.name;
        framed.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed.window));
        // Drawn at one pixel a point, whatever the screen's density, so points are pixels.
        QImage drawn(framed.frame->size(), QImage::Format_ARGB32);
        framed.frame->render(&drawn);
        const QColor ground =
            c.panel ? QColor(0x336699) : framed.window.palette().color(QPalette::Window);
        EXPECT_EQ(drawn.pixelColor(60, kBar / 2), ground) << c.name;

        // The cross: pixels of the button's area nearer the text colour than the ground.
        const QColor text = framed.textColour();
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        const QRect close = framed.closeRect();
        int cross = 0;
        for (int y = close.top(); y <= close.bottom(); ++y)
            for (int x = close.left(); x <= close.right(); ++x)
                cross += distance(drawn.pixelColor(x, y), text) <
                         distance(drawn.pixelColor(x, y), ground);
        EXPECT_GT(cross, 10) << c.name;
        QTest::mouseClick(framed.frame->closeButton(), Qt::LeftButton);
        EXPECT_EQ(framed.window.closes, 1) << c.name;
    }
}

TEST(SkinWindowFrame, CloseButtonClosesAndAWindowThatRefusesStays) {
    for (const bool refuses : {false, true}) {
        Framed framed(QStringLiteral("QUEUE_TITL"), true);
        framed.window.refuses = refuses;
        framed.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed.window));
        QTest::mouseClick(framed.frame->closeButton(), Qt::LeftButton);
        EXPECT_EQ(framed.window.closes, 1) << refuses;
        EXPECT_EQ(framed.window.isVisible(), refuses);
    }
}

// Presses at a point of a widget, moves the mouse by travel and lets go, with the mouse events
// a user's drag sends.
void drag(QWidget& widget, QPoint at, QPoint travel) {
    QTest::mousePress(&widget, Qt::LeftButton, {}, at);
    QTest::mouseMove(&widget, at + travel);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, at + travel);
}

// Without a window manager (here the offscreen platform) the bar moves the window itself.
TEST(SkinWindowFrame, DraggingTheBarMovesTheWindowByTheMousesTravel) {
    Framed framed(QStringLiteral("PLS_TITLE"), true);
    framed.window.move(100, 100);
    framed.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed.window));
    drag(*framed.frame, {60, 10}, {35, -22});
    EXPECT_EQ(framed.window.pos(), QPoint(135, 78));
    EXPECT_EQ(framed.window.size(), QSize(240, 120));
    // The mouse going on over the bar after the release moves nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 10), framed.frame->mapToGlobal(QPointF(70, 10)),
                     Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(framed.frame, &move);
    EXPECT_EQ(framed.window.pos(), QPoint(135, 78));
}

// A child covering the whole window does not take its edges: they resize it, within its
// minimum size, the opposite edge staying where it was.
TEST(SkinWindowFrame, EdgesResizeWithinTheMinimumSizeOverAChildCoveringThem) {
    const struct {
        const char* what;
        QPoint at; // in the window
        QPoint travel;
        Qt::CursorShape cursor;
        QRect expected;
    } cases[] = {
        {"bottom-right corner out",
         {239, 119},
         {40, 30},
         Qt::SizeFDiagCursor,
         {100, 100, 280, 150}},
        {"bottom-right corner in",
         {238, 118},
         {-200, -200},
         Qt::SizeFDiagCursor,
         {100, 100, 150, 80}},
        {"left edge", {1, 60}, {-20, 5}, Qt::SizeHorCursor, {80, 100, 260, 120}},
        {"top edge", {120, 0}, {7, 30}, Qt::SizeVerCursor, {100, 130, 240, 90}},
        {"top-right corner", {238, 1}, {10, -10}, Qt::SizeBDiagCursor, {100, 90, 250, 130}},
    };
    for (const auto& c : cases) {
        Framed framed(QStringLiteral("QUEUE_TITL"), true);
        auto* cover = new QWidget(&framed.window);
        cover->setGeometry(framed.window.rect());
        framed.window.move(100, 100);
        framed.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed.window));
        QWidget* under = framed.window.childAt(c.at);
        ASSERT_TRUE(under && under != cover) << c.what;
        const QPoint at = under->mapFrom(&framed.window, c.at);
        QMouseEvent hover(QEvent::MouseMove, QPointF(at), under->mapToGlobal(QPointF(at)),
                          Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(under, &hover);
        EXPECT_EQ(under->cursor().shape(), c.cursor) << c.what;
        drag(*under, at, c.travel);
        EXPECT_EQ(framed.window.geometry(), c.expected) << c.what;
    }
}

TEST(SkinWindowFrame, AFixedWindowHasNoResizingEdges) {
    Framed framed(QStringLiteral("ABOUT_TITLE"), false);
    framed.window.setFixedSize(240, 120);
    auto* cover = new QWidget(&framed.window);
    cover->setGeometry(framed.window.rect());
    for (const QPoint corner : {QPoint(239, 119), QPoint(0, 60), QPoint(120, 119)})
        EXPECT_EQ(framed.window.childAt(corner), cover);
    // Its bar, above the children made after it, still moves it.
    EXPECT_EQ(framed.window.childAt(60, 10), framed.frame);
}

} // namespace
