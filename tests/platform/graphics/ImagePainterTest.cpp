/*
 * Draws small pictures of known colours into off-screen canvases and checks which colour lands on
 * which pixel. nineRegions and gradient supply pictures, drawn renders one over a whole canvas and
 * hands back the result, and expectRegions samples a stretched nine-region picture around its
 * caps. The tests cover caps in points, caps too large for the target or the picture, an axis
 * without a cap, and plain scaling both ways.
 */
#include "platform/graphics/ImagePainter.h"

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

// Nine regions of a 5 x 5 picture with caps of 2: corners, edges, middle.
const Rgba kTopLeft{255, 0, 0, 255}, kTop{0, 255, 0, 255}, kTopRight{0, 0, 255, 255};
const Rgba kLeft{255, 255, 0, 255}, kMiddle{255, 255, 255, 255}, kRight{0, 255, 255, 255};
const Rgba kBottomLeft{255, 0, 255, 255}, kBottom{128, 128, 128, 255}, kBottomRight{0, 0, 0, 255};

// Each point becomes a square block of pixels and the scale is set to match, so the size stays 5 x
// 5 points. With 2, the bitmap is 10 x 10 and pixel columns 4 and 5 both divide down to 2, the
// middle.
Image nineRegions(int pixelsPerPoint) {
    return TestPictures::make(5 * pixelsPerPoint, 5 * pixelsPerPoint, [pixelsPerPoint](int px, int py) {
        const int x = px / pixelsPerPoint, y = py / pixelsPerPoint;
        const int column = x < 2 ? 0 : x == 2 ? 1 : 2;
        const int row = y < 2 ? 0 : y == 2 ? 1 : 2;
        const Rgba regions[3][3] = {{kTopLeft, kTop, kTopRight}, {kLeft, kMiddle, kRight},
                                    {kBottomLeft, kBottom, kBottomRight}};
        return regions[row][column];
    }).withScale(pixelsPerPoint);
}

// The size is in points and the result has size times scale pixels. Pixels the drawing does not
// reach stay clear, which the oversized-cap test depends on.
Image drawn(const Image& image, CGSize size, double scale = 1.0) {
    auto canvas = BitmapContext::create(size, false, scale);
    canvas->context().drawImageInRect(image, {{0, 0}, size});
    return *canvas->image();
}

// Width and height are in points, and each sample reads the first pixel of a point's block. At a
// width of 5, columns 0 and 1 are the left cap, 3 and 4 the right, and 2 the middle; anything
// narrower has no middle to check.
void expectRegions(const Image& out, int width, int height, int scale) {
    const auto at = [&](int x, int y) { return TestPictures::pixelAt(out, x * scale, y * scale); };
    const int w = width - 1, h = height - 1;
    EXPECT_EQ(at(0, 0), kTopLeft);
    EXPECT_EQ(at(1, 1), kTopLeft);
    EXPECT_EQ(at(w, 0), kTopRight);
    EXPECT_EQ(at(w - 1, 1), kTopRight);
    EXPECT_EQ(at(0, h), kBottomLeft);
    EXPECT_EQ(at(w, h), kBottomRight);
    EXPECT_EQ(at(width / 2, 0), kTop);
    EXPECT_EQ(at(width / 2, h), kBottom);
    EXPECT_EQ(at(0, height / 2), kLeft);
    EXPECT_EQ(at(w, height / 2), kRight);
    EXPECT_EQ(at(width / 2, height / 2), kMiddle);
    EXPECT_EQ(at(2, 2), kMiddle) << "the middle starts right after the caps";
    EXPECT_EQ(at(w - 2, h - 2), kMiddle);
}

TEST(ImagePainterTest, StretchableImageKeepsItsCapsAtEverySize) {
    const Image stretchable = nineRegions(1).stretchable(2, 2);
    for (CGSize size : {CGSize{5, 5}, CGSize{20, 12}, CGSize{64, 30}, CGSize{7, 40}}) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        expectRegions(drawn(stretchable, size), static_cast<int>(size.width), static_cast<int>(size.height), 1);
    }
}

TEST(ImagePainterTest, CapsAreInPointsForAScaleTwoImageOnAScaleTwoCanvas) {
    expectRegions(drawn(nineRegions(2).stretchable(2, 2), {24, 16}, 2.0), 24, 16, 2);
}

TEST(ImagePainterTest, CapsShrinkTogetherWhenTheTargetIsSmallerThanBoth) {
    // The caps want 2 + 2 points but the target has 2, so each side keeps one and the middle
    // vanishes.
    const Image out = drawn(nineRegions(1).stretchable(2, 2), {2, 2});
    EXPECT_EQ(TestPictures::pixelAt(out, 0, 0), kTopLeft);
    EXPECT_EQ(TestPictures::pixelAt(out, 1, 1), kBottomRight);
}

// A divider line of one pixel's height made stretchable with a top cap of 5
// (and its turned twin): the line, and nothing from the memory after it.
TEST(ImagePainterTest, ACapLargerThanThePictureDrawsOnlyWhatThePictureHolds) {
    const Rgba kNothing{0, 0, 0, 0};
    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "a line across" : "a line down");
        // A top cap of 5 on a picture one pixel high asks for four rows that do not exist, so only
        // row 0 of the canvas may be coloured.
        const Image line = TestPictures::make(across ? 5 : 1, across ? 1 : 5, [](int, int) { return kTop; })
                               .stretchable(across ? 0 : 5, across ? 5 : 0);
        const Image out = drawn(line, {12, 12});
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                ASSERT_EQ(TestPictures::pixelAt(out, x, y), (across ? y : x) == 0 ? kTop : kNothing) << x << ", " << y;
            }
        }
    }
}

TEST(ImagePainterTest, ZeroCapStretchesTheWholeAxis) {
    const Image out = drawn(nineRegions(1).stretchable(2, 0), {30, 50});
    // Horizontally the caps hold; vertically the picture is scaled 10 times.
    EXPECT_EQ(TestPictures::pixelAt(out, 0, 5), kTopLeft);
    // Rows 20 to 29 show the middle stored row, and smoothing may blend in its neighbours, hence
    // the tolerance. Rows 5 and 45 lie between stored rows of equal colour and must match exactly.
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(out, 0, 25), kLeft, 16));
    EXPECT_EQ(TestPictures::pixelAt(out, 29, 45), kBottomRight);
    EXPECT_EQ(TestPictures::pixelAt(out, 15, 45), kBottom);
}

TEST(ImagePainterTest, ScaledPictureKeepsSharpOpaqueEdges) {
    const Image out = drawn(nineRegions(1), {50, 50});
    EXPECT_EQ(TestPictures::pixelAt(out, 0, 0), kTopLeft);
    EXPECT_EQ(TestPictures::pixelAt(out, 49, 49), kBottomRight);
    EXPECT_EQ(TestPictures::pixelAt(out, 49, 0), kTopRight);
}

// Red across the stored pixels, green down them: a pixel's colour says which
// stored pixel it came from.
Image gradient(int width, int height) {
    // Dividing by the side less one lets the last column and row reach 255, so both sides must be
    // at least 2.
    return TestPictures::make(width, height, [width, height](int x, int y) {
        return Rgba{x * 255 / (width - 1), y * 255 / (height - 1), 0, 255};
    });
}

TEST(ImagePainterTest, APictureShownMuchSmallerIsTurnedAndScaledAlikeOnEveryDraw) {
    const Image turned = gradient(200, 100).withOrientation(ImageOrientation::Down);
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(::testing::Message() << "canvas scale " << scale);
        const Image first = drawn(turned, {50 / scale, 25 / scale}, scale);
        const Image again = drawn(turned, {50 / scale, 25 / scale}, scale);
        // Shown column 10 covers turned columns 40 to 43, stored columns 156 to 159. Their centre
        // rounds down to 157 = 197 - 4 * 10, which gives red 157 * 255 / 199 = 201.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{10, 5}, std::pair{25, 12}, std::pair{49, 24}}) {
            SCOPED_TRACE(::testing::Message() << "at " << x << ", " << y);
            // Each shown pixel stands for a 4 x 4 block of the stored pixels, turned half round.
            const Rgba expected{(197 - 4 * x) * 255 / 199, (97 - 4 * y) * 255 / 99, 0, 255};
            EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(first, x, y), expected, 4))
                << TestPictures::pixelAt(first, x, y).r << " " << TestPictures::pixelAt(first, x, y).g;
            // The repeat may be served from a kept scaled copy, so it is allowed no difference
            // from the first draw.
            EXPECT_EQ(TestPictures::pixelAt(again, x, y), TestPictures::pixelAt(first, x, y));
        }
    }
}

}  // namespace
}  // namespace velora::platform::graphics
