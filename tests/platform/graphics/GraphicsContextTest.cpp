/*
 * Draws paths, strokes, gradients, patterns and images on a small canvas and checks single pixels
 * inside and outside the expected shapes. Coordinates start at the top left with y growing
 * downwards, so angles grow clockwise. Path calls build up a current path that a fill or stroke
 * uses up, while colours, alpha, transform and clip are state that stays until it is changed or
 * restored. The last test compares a whole drawing with a stored picture.
 */
#include "platform/graphics/GraphicsContext.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/StringDrawing.h"
#include "support/graphics/ReferenceImage.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::ReferenceImage;
using testsupport::Rgba;
using testsupport::TestPictures;

constexpr double kPi = std::numbers::pi;
const Rgba kNone{0, 0, 0, 0};
const Rgba kOpaqueRed{255, 0, 0, 255};

class GraphicsContextTest : public ::testing::Test {
protected:
    std::unique_ptr<BitmapContext> canvas = BitmapContext::create({100, 40});
    // Bound to the canvas declared above it. Members are initialised in the order of declaration,
    // so the two can't be swapped.
    GraphicsContext& context = canvas->context();

    // Takes a new image on every call, so it sees everything drawn up to that moment.
    Rgba at(int x, int y) const { return TestPictures::pixelAt(*canvas->image(), x, y); }
};

TEST_F(GraphicsContextTest, TangentArcsRoundTheCornersOfAnOpenOutline) {
    // The progress panels' outline: a rectangle inset by 2 with corners of
    // radius 10, built from tangent arcs and filled.
    const double w = 100, h = 40, r = 10;
    context.setFillColor(Color::rgb(1, 0, 0));
    context.moveToPoint(2, 0.8 * h);
    // The first point is the corner, and the second only gives the direction out of it. The path
    // runs up to (2, 12) and curves to (12, 2), where the next line starts.
    context.addArcToPoint(2, 2, r + 2, 2, r);
    context.addLineToPoint(w - r - 2, 2);
    context.addArcToPoint(w - 2, 2, w - 2, h / 2, r);
    context.addArcToPoint(w - 2, h - 2, w - r - 2, h - 2, r);
    context.addLineToPoint(r + 2, h - 2);
    // This arc ends at (2, 28), while the outline began at (2, 32). Filling closes the gap along x
    // = 2, which adds no area.
    context.addArcToPoint(2, h - 2, 2, h / 2, r);
    context.fillPath();
    // The pixel lies about 12 from the arc's centre (12, 12), beyond the radius of 10.
    EXPECT_EQ(at(3, 3), kNone) << "outside the rounded corner";
    EXPECT_EQ(at(96, 3), kNone);
    EXPECT_EQ(at(96, 36), kNone);
    EXPECT_EQ(at(3, 36), kNone);
    EXPECT_EQ(at(12, 3), kOpaqueRed) << "the top edge right after the corner";
    EXPECT_EQ(at(3, 20), kOpaqueRed);
    EXPECT_EQ(at(50, 20), kOpaqueRed);
    EXPECT_EQ(at(1, 20), kNone) << "inset by 2";
}

TEST_F(GraphicsContextTest, ArcWithClockwiseZeroRunsClockwiseOnScreen) {
    // The round progress view at 0.25: a sector from twelve to three o'clock.
    context.setFillColor(Color::white(1));
    context.moveToPoint(20, 20);
    // A quarter turn from -90 degrees ends at 0, three o'clock, which makes the sector the upper
    // right quarter.
    context.addArc(20, 20, 18, -kPi / 2, 0.25 * 2 * kPi - kPi / 2, 0);
    context.closePath();
    context.fillPath();
    EXPECT_EQ(at(28, 12).a, 255) << "upper right";
    EXPECT_EQ(at(12, 12).a, 0) << "upper left";
    EXPECT_EQ(at(28, 28).a, 0) << "lower right";

    context.setFillColor(Color::rgb(1, 0, 0));
    context.moveToPoint(70, 20);
    // The same two angles with the flag set: the arc goes the long way, 270 degrees, and leaves
    // out just the upper right quarter.
    context.addArc(70, 20, 18, -kPi / 2, 0, 1);
    context.closePath();
    context.fillPath();
    EXPECT_EQ(at(62, 12), kOpaqueRed) << "the other way round covers the rest";
    EXPECT_EQ(at(78, 12), kNone);
}

TEST_F(GraphicsContextTest, StrokeWidthCapsAndAlphaMultiply) {
    context.setStrokeColor(Color::rgb(0, 0, 1));
    // Half the width lies on each side of the line, so the stroke covers rows 15 to 24 and its
    // round cap reaches x = 45.
    context.setLineWidth(10);
    context.setLineCap(LineCap::Round);
    context.moveToPoint(20, 20);
    context.addLineToPoint(40, 20);
    context.strokePath();
    EXPECT_EQ(at(43, 20).b, 255) << "the round cap reaches 5 past the end";
    EXPECT_EQ(at(20, 15 + 1).a, 255);
    EXPECT_EQ(at(30, 26).a, 0);

    context.setFillColor(Color::rgb(1, 0, 0, 0.5));
    // The context's alpha multiplies the colour's own: 0.5 x 0.5 x 255 is about 64.
    context.setAlpha(0.5);
    context.fillRect({{60, 0}, {10, 10}});
    EXPECT_TRUE(TestPictures::near(at(65, 5), Rgba{255, 0, 0, 64}, 2));
}

TEST_F(GraphicsContextTest, StateSavesColourAlphaTransformAndClip) {
    context.setFillColor(Color::rgb(1, 0, 0));
    context.saveGState();
    context.setFillColor(Color::rgb(0, 1, 0));
    context.setAlpha(0.2);
    context.translateCTM(50, 0);
    // The clip is taken in the translated coordinates, so it keeps columns 50 to 59 and rows 0 to
    // 9 of the canvas.
    context.clipToRect({{0, 0}, {10, 10}});
    context.fillRect({{0, 0}, {40, 40}});
    context.restoreGState();
    // Sets no colour or alpha of its own, so anything restoreGState did not bring back would show
    // here.
    context.fillRect({{0, 30}, {100, 10}});
    EXPECT_TRUE(TestPictures::near(at(55, 5), Rgba{0, 255, 0, 51}, 2));
    EXPECT_EQ(at(55, 15), kNone) << "clipped";
    EXPECT_EQ(at(5, 35), kOpaqueRed) << "colour, alpha and transform are back";
    EXPECT_EQ(at(95, 35), kOpaqueRed) << "the clip is gone";
}

TEST_F(GraphicsContextTest, RectangleCallsLeaveTheCurrentPathAlone) {
    context.setFillColor(Color::rgb(1, 0, 0));
    context.moveToPoint(0, 0);
    context.addLineToPoint(40, 0);
    context.addLineToPoint(0, 40);
    context.closePath();
    // Comes between building the triangle and filling it. If it went through the current path, the
    // triangle would be lost.
    context.fillRect({{80, 0}, {10, 10}});
    context.fillPath();
    EXPECT_EQ(at(5, 5), kOpaqueRed);
    EXPECT_EQ(at(85, 5), kOpaqueRed);
    EXPECT_EQ(at(35, 35), kNone);
}

TEST_F(GraphicsContextTest, EvenOddFillLeavesAHole) {
    context.setFillColor(Color::rgb(1, 0, 0));
    context.addRect({{0, 0}, {40, 40}});
    context.addRect({{10, 10}, {20, 20}});
    // A point in the inner square lies in both rectangles, an even count, and stays empty. The
    // non-zero rule would fill it, since both run the same way round.
    context.eoFillPath();
    EXPECT_EQ(at(5, 5), kOpaqueRed);
    EXPECT_EQ(at(20, 20), kNone);
}

TEST_F(GraphicsContextTest, CurvesBulgeTowardsTheirControlPoints) {
    context.setFillColor(Color::rgb(1, 0, 0));
    context.moveToPoint(0, 40);
    // Halfway along, y is 40 / 4 - 20 / 2 + 40 / 4 = 10; the curve never reaches the control point
    // itself.
    context.addQuadCurveToPoint(20, -20, 40, 40);  // peaks at y = 10
    context.moveToPoint(50, 40);
    // Halfway along, y is (40 + 3 x 0 + 3 x 0 + 40) / 8 = 10.
    context.addCurveToPoint(50, 0, 90, 0, 90, 40);  // peaks at y = 10
    context.fillPath();
    EXPECT_EQ(at(20, 12), kOpaqueRed);
    EXPECT_EQ(at(20, 8), kNone);
    EXPECT_EQ(at(70, 12), kOpaqueRed);
    EXPECT_EQ(at(70, 8), kNone);
}

TEST_F(GraphicsContextTest, DrawPathFillsThenStrokesOnePath) {
    context.setFillColor(Color::rgb(1, 0, 0));
    context.setStrokeColor(Color::rgb(0, 0, 1));
    context.setLineWidth(4);
    context.addRect({{10, 10}, {20, 20}});
    // A width of 4 spreads 2 to each side of the edge at x = 10. Pixel 10 is therefore inside the
    // filled square too, and is blue only because the stroke comes second.
    context.drawPath(PathDrawingMode::FillStroke);
    EXPECT_EQ(at(20, 20), kOpaqueRed);
    EXPECT_EQ(at(10, 20), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(31, 20), (Rgba{0, 0, 255, 255}));
    context.drawPath(PathDrawingMode::Fill);
    EXPECT_EQ(at(20, 20), kOpaqueRed) << "the path was consumed; nothing more is drawn";
}

TEST_F(GraphicsContextTest, BitmapCallDrawsBottomUpUntilTheContextIsFlipped) {
    const Image topRed = TestPictures::make(2, 2, [](int, int y) { return y == 0 ? kOpaqueRed : Rgba{0, 0, 255, 255}; });
    context.drawImage({{0, 0}, {20, 20}}, topRed);
    EXPECT_EQ(at(10, 18), kOpaqueRed) << "stored first row at the bottom";
    // Flipped as callers do before the bitmap call: scale (1, -1), translate (0, -h).
    context.saveGState();
    context.scaleCTM(1, -1);
    // Together the two calls map y to 40 - y, so the rectangle from 20 to 40 lands on 0 to 20 with
    // the stored first row on top.
    context.translateCTM(0, -40);
    context.drawImage({{40, 20}, {20, 20}}, topRed);
    context.restoreGState();
    EXPECT_EQ(at(50, 1), kOpaqueRed) << "upright after the flip";
    // This call draws upright in the unflipped context, so it needs no transform around it.
    context.drawImageInRect(topRed, {{80, 0}, {20, 20}});
    EXPECT_EQ(at(90, 1), kOpaqueRed);
}

TEST_F(GraphicsContextTest, PatternColourTilesFromTheContextOrigin) {
    const Image tile = TestPictures::make(2, 1, [](int x, int) { return x == 0 ? kOpaqueRed : Rgba{0, 0, 255, 255}; });
    context.setFillColor(Color::patternImage(tile));
    // The fill starts at x = 1, yet the pixel there is blue, the tile's second column. Tiles are
    // counted from the origin, not from the rectangle's edge.
    context.fillRect({{1, 0}, {4, 4}});
    EXPECT_EQ(at(1, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(2, 3), kOpaqueRed);
    EXPECT_EQ(at(0, 0), kNone);
}

TEST_F(GraphicsContextTest, GradientsPaintOnlyWhereTheirOptionsSay) {
    const Gradient whiteToRed({Color::white(1), Color::rgb(1, 0, 0)});
    context.drawLinearGradient(whiteToRed, {20, 0}, {40, 0}, 0);
    EXPECT_EQ(at(10, 5), kNone);
    EXPECT_EQ(at(50, 5), kNone);
    // The centre of pixel 30 is 10.5 / 20 = 0.525 of the way along, so green and blue come to
    // about 121, within the tolerance of 8.
    EXPECT_TRUE(TestPictures::near(at(30, 5), Rgba{255, 128, 128, 255}, 8));

    context.drawLinearGradient(whiteToRed, {20, 20}, {40, 20}, kGradientDrawsAfterEndLocation);
    EXPECT_EQ(at(10, 25), kNone) << "nothing before the start";
    EXPECT_EQ(at(60, 25), kOpaqueRed) << "the end colour continues";
}

TEST_F(GraphicsContextTest, RadialDimmingGradientDarkensTowardsTheEdge) {
    // The HUD's dimmed background: clear black at the centre to black at 0.75.
    const Gradient dim({Color::black().withAlpha(0), Color::black().withAlpha(0.75)});
    context.drawRadialGradient(dim, {50, 20}, 0, {50, 20}, 40, kGradientDrawsAfterEndLocation);
    // The pixel's centre lies about 0.7 away from the gradient's, so a trace of alpha, about 3, is
    // correct.
    EXPECT_LE(at(50, 20).a, 4) << "clear at the centre";
    EXPECT_TRUE(TestPictures::near(at(70, 20), Rgba{0, 0, 0, 96}, 6));
    // About 53 from the centre and so past the radius of 40, where the end colour goes on: 0.75 x
    // 255 is about 191.
    EXPECT_TRUE(TestPictures::near(at(99, 0), Rgba{0, 0, 0, 191}, 2)) << "past the end";
}

// Paths, a gradient and text together, compared with the stored picture.
TEST(GraphicsContextReferenceTest, ComposedDrawingMatchesTheStoredPicture) {
    auto canvas = BitmapContext::create({240, 120}, false, 2.0);
    GraphicsContext& c = canvas->context();
    c.setFillColor(Color::white(0.95));
    c.fillRect({{0, 0}, {240, 120}});

    c.saveGState();
    c.addRoundedRect({{10, 10}, {220, 44}}, 10);
    c.clip();
    c.drawLinearGradient(Gradient({Color::rgb(43 / 255.0, 134 / 255.0, 225 / 255.0), Color::rgb(0.1, 0.2, 0.5)}),
                         {0, 10}, {0, 54}, 0);
    // The arc and the second text lie below the rounded bar, so the clip has to be lifted before
    // they are drawn.
    c.restoreGState();

    c.setStrokeColor(Color::rgb(0.86, 0.45, 0.24));
    c.setLineWidth(5);
    c.setLineCap(LineCap::Round);
    c.addArc(40, 85, 22, -kPi / 2, 0.7 * 2 * kPi - kPi / 2, 0);
    c.strokePath();

    c.setFillColor(Color::white(1));
    StringDrawing::drawAtPoint(c, "Velora 云端同步", {20, 20}, Font::boldSystemFont(18));
    c.setFillColor(Color::rgb(0.2, 0.2, 0.2));
    StringDrawing::drawInRect(c, "已上传 70%，请稍候", {{75, 72}, {155, 40}}, Font::systemFont(14),
                              LineBreakMode::TailTruncation, TextAlignment::Left);

    ReferenceImage::expectMatches(*canvas->image(), ReferenceImage::beside("platform/graphics", "composed-drawing.png"), 6);
}

}  // namespace
}  // namespace velora::platform::graphics
