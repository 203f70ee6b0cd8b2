/*
 * Checks how a bitmap canvas turns a size in points into pixels, what it holds before anything is
 * drawn, and that a picture taken from it stays as it was. The tests draw through the canvas's
 * context, take an image and read single pixels back, counted from the top left.
 */
#include "platform/graphics/BitmapContext.h"

#include <gtest/gtest.h>

#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

TEST(BitmapContextTest, PixelSizeIsPointsTimesScaleRoundedUp) {
    auto fractional = BitmapContext::create({163.2, 122.4});
    ASSERT_TRUE(fractional);
    const Image picture = *fractional->image();
    EXPECT_EQ(picture.pixelWidth(), 164);
    EXPECT_EQ(picture.pixelHeight(), 123);

    // 10 x 5 points at scale 2 give 20 x 10 pixels. The fill from x = 5 to 10 lands on pixel
    // columns 10 to 19, so column 9 stays clear.
    auto retina = BitmapContext::create({10, 5}, false, 2.0);
    retina->context().setFillColor(Color::rgb(0, 0, 1));
    retina->context().fillRect({{5, 0}, {5, 5}});
    const Image drawn = *retina->image();
    EXPECT_EQ(drawn.size(), (CGSize{10, 5}));
    EXPECT_EQ(drawn.pixelWidth(), 20);
    EXPECT_EQ(TestPictures::pixelAt(drawn, 9, 9), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(TestPictures::pixelAt(drawn, 10, 0), (Rgba{0, 0, 255, 255}));

    EXPECT_FALSE(BitmapContext::create({0, 10}));
    EXPECT_FALSE(BitmapContext::create({10, 10}, false, 0));
}

TEST(BitmapContextTest, TransparentOrOpaqueStart) {
    auto clear = BitmapContext::create({4, 4});
    EXPECT_EQ(TestPictures::pixelAt(*clear->image(), 1, 1), (Rgba{0, 0, 0, 0}));
    EXPECT_TRUE(clear->image()->hasAlpha());

    auto opaque = BitmapContext::create({4, 4}, true);
    // Half-transparent white over the black start gives 0.5 x 255, about 128, with alpha still
    // 255. Clearing part of an opaque canvas brings back black, not transparency.
    opaque->context().setFillColor(Color::rgb(1, 1, 1, 0.5));
    opaque->context().fillRect({{0, 0}, {2, 4}});
    opaque->context().clearRect({{0, 0}, {1, 1}});
    const Image picture = *opaque->image();
    EXPECT_FALSE(picture.hasAlpha());
    EXPECT_EQ(TestPictures::pixelAt(picture, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(picture, 1, 1), Rgba{128, 128, 128, 255}, 1));
    EXPECT_EQ(TestPictures::pixelAt(picture, 3, 3), (Rgba{0, 0, 0, 255}));
}

TEST(BitmapContextTest, ImageIsACopyOfWhatWasDrawnSoFar) {
    auto canvas = BitmapContext::create({2, 2});
    // Taken before the fill, so it would turn white if it shared the canvas's pixels.
    const Image before = *canvas->image();
    canvas->context().setFillColor(Color::white(1));
    canvas->context().fillRect({{0, 0}, {2, 2}});
    EXPECT_EQ(TestPictures::pixelAt(before, 0, 0).a, 0);
    EXPECT_EQ(TestPictures::pixelAt(*canvas->image(), 0, 0).a, 255);
}

}  // namespace
}  // namespace velora::platform::graphics
