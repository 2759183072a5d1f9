/*
 * Tests the run string's caption motion on its own, then the widget that draws it. The motion is
 * driven frame by frame: tick(caption width, control width) moves the caption, textChanged
 * restarts it for a new caption with a random source, and press, move and release drag it by hand.
 * The widget test sets a caption, ticks once and renders it.
 */
#include "widgets/runstring.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// A motion with a new caption of that style in a control 13 pixels high.
RunStringMotion started(TQORRunStringStyle style) {
    RunStringMotion motion;
    motion.configuredStyle = style;
    // A fixed seed keeps any random pick of style the same on every run.
    std::mt19937 random(1);
    motion.textChanged(13, random);
    return motion;
}

TEST(RunStringMotion, FittingCaptionSlidesInAndStops) {
    // A 50-pixel caption in a 100-pixel control under rsDefault never moves off row 0, so nothing
    // runs.
    RunStringMotion still = started(rsDefault);
    EXPECT_EQ(still.tick(50, 100).y, 0);
    EXPECT_FALSE(still.running());

    const struct {
        TQORRunStringStyle style;
        // rsTop paints -13 up to 0 in steps of one and rests at 0. rsBottom's last tick paints row
        // 2, and the caption then rests at 0.
        std::vector<int> rows; // where each tick paints, then where the caption rests
    } cases[] = {
        {rsTop, {-13, -12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0, 0}},
        {rsBottom, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        RunStringMotion motion = started(c.style);
        std::vector<int> rows;
        // The cap of 100 ticks makes a motion that never stops fail the comparison rather than
        // loop for ever.
        while (motion.running() && rows.size() < 100)
            rows.push_back(motion.tick(50, 100).y);
        rows.push_back(motion.position().y);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(RunStringMotion, WideCaptionScrollsLeftBackAndRests) {
    RunStringMotion motion = started(rsDefault);
    const int width = 100;
    const int caption = 200; // 100 pixels wider
    std::vector<int> xs;
    for (int i = 0; i < 2 * (101 + 101 + 1); ++i) {
        motion.tick(caption, width);
        xs.push_back(motion.position().x);
    }
    EXPECT_TRUE(motion.running());
    // The first tick rests at 0; then 101 ticks left, 101 right, one at rest, and again.
    EXPECT_EQ(xs[0], 0);
    EXPECT_EQ(xs[101], -101);
    EXPECT_EQ(xs[202], 0);
    EXPECT_EQ(xs[203], 0);
    EXPECT_EQ(xs[204], -1);
    EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), -101);
}

TEST(RunStringMotion, DraggingStaysWithinTheCaption) {
    RunStringMotion motion = started(rsDefault);
    // Tells the motion the caption is 200 wide in a 100-wide control, so a drag can reach x from 0
    // down to -100.
    motion.painted(200, 100);
    motion.press(50, true);
    // A pointer moving from 50 to 30 pulls the caption 20 to the left. A move that would pass
    // either limit is dropped, and the position stays.
    motion.move(30, 100);
    EXPECT_EQ(motion.position().x, -20);
    motion.move(80, 100); // right of the start
    EXPECT_EQ(motion.position().x, -20);
    motion.move(-80, 100); // beyond the end
    EXPECT_EQ(motion.position().x, -20);
    motion.move(-50, 100); // exactly to the end
    EXPECT_EQ(motion.position().x, -100);
    motion.tick(200, 100); // no scrolling while held
    EXPECT_EQ(motion.position().x, -100);
    motion.release();
    motion.press(10, false); // other buttons do not drag
    motion.move(0, 100);
    EXPECT_EQ(motion.position().x, -100);
}

TEST(RunStringMotion, NewCaptionRestartsAndRandomPicksEachStyle) {
    RunStringMotion motion = started(rsDefault);
    for (int i = 0; i < 10; ++i)
        motion.tick(200, 100);
    std::mt19937 random(7);
    motion.configuredStyle = rsTop;
    motion.textChanged(13, random);
    EXPECT_EQ(motion.position().x, 0);
    EXPECT_EQ(motion.position().y, -13);
    EXPECT_TRUE(motion.running());

    motion.configuredStyle = rsRandom;
    std::array<int, 3> seen{};
    for (int i = 0; i < 300; ++i) {
        motion.textChanged(13, random);
        // seen has three slots, so every style rsRandom picks must index 0 to 2. With 300 picks,
        // each must come up more than 50 times.
        ++seen[std::size_t(motion.effectiveStyle())];
    }
    for (int count : seen)
        EXPECT_GT(count, 50);
}

TEST(TQORRunString, PaintsItsCaptionAndStopsItsTimer) {
    TQORRunString label;
    label.resize(200, 16);
    label.setFontColor(QColor(19, 151, 244));
    label.setText(QStringLiteral("QOR"));
    EXPECT_TRUE(label.isAnimating());
    // "QOR" fits in 200 pixels, so a single tick brings it to rest and ends the animation.
    label.tick();
    EXPECT_FALSE(label.isAnimating());
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    label.render(&image, {}, {}, QWidget::DrawChildren);
    bool accent = false;
    for (int y = 0; y < image.height() && !accent; ++y)
        for (int x = 0; x < 40 && !accent; ++x)
            accent = image.pixelColor(x, y).blue() > 200 && image.pixelColor(x, y).alpha() > 200;
    EXPECT_TRUE(accent);
}

} // namespace
