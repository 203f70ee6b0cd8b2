/*
 * Checks the geometry an Image reports: its size in points with the turn applied, the caps derived
 * for stretching, and the pixels left after cropping.
 */
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

TEST(ImageTest, SizeIsInPointsAndUprightForTheFlag) {
    const Image image(Bitmap::create(60, 40), 2.0);
    EXPECT_EQ(image.size(), (CGSize{30, 20}));
    // Quarter turns swap the sides of size(), mirrored or not, while pixelWidth() keeps describing
    // the stored bitmap.
    EXPECT_EQ(image.withOrientation(ImageOrientation::Right).size(), (CGSize{20, 30}));
    EXPECT_EQ(image.withOrientation(ImageOrientation::LeftMirrored).size(), (CGSize{20, 30}));
    EXPECT_EQ(image.withOrientation(ImageOrientation::DownMirrored).size(), (CGSize{30, 20}));
    EXPECT_EQ(image.withOrientation(ImageOrientation::Down).pixelWidth(), 60);
}

TEST(ImageTest, StretchCapsLeaveAOnePointMiddle) {
    const Image image(Bitmap::create(21, 11));
    const Image caps = image.stretchable(10, 5);
    EXPECT_TRUE(caps.isStretchable());
    // The far cap is what remains after the near cap and one middle point: 21 - 10 - 1 = 10 and 11
    // - 5 - 1 = 5. A near cap of 0 means no far cap either.
    EXPECT_EQ(caps.rightCapWidth(), 10);
    EXPECT_EQ(caps.bottomCapHeight(), 5);
    const Image horizontalOnly = image.stretchable(8, 0);
    EXPECT_EQ(horizontalOnly.bottomCapHeight(), 0);
    EXPECT_FALSE(image.isStretchable());
    EXPECT_EQ(caps.sharedBitmap(), image.sharedBitmap());
}

TEST(ImageTest, CroppingCutsStoredPixelsToTheBitmap) {
    const Image image = TestPictures::make(10, 10, [](int x, int y) { return Rgba{x * 20, y * 20, 0, 255}; });
    // The rectangle counts stored pixels, not points, even at scale 2. From (6, 7) only 4 columns
    // and 3 rows remain of the 10 x 10 bitmap, and the cut starts at colour 6 * 20, 7 * 20.
    const auto part = image.withScale(2).cropped({{6, 7}, {10, 10}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->pixelWidth(), 4);
    EXPECT_EQ(part->pixelHeight(), 3);
    EXPECT_EQ(part->scale(), 1.0);
    EXPECT_EQ(TestPictures::pixelAt(*part, 0, 0), (Rgba{120, 140, 0, 255}));
    EXPECT_FALSE(image.cropped({{10, 0}, {5, 5}}));
}

}  // namespace
}  // namespace velora::platform::graphics
