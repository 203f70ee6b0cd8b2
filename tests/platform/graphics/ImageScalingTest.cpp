/*
 * Checks how pictures are made smaller, either by drawing a decoded picture at a new size or by
 * reducing it while it is decoded from PNG or JPEG bytes. Expected sizes are given as plain
 * numbers, while the look of a reduced picture is compared by PSNR with the same picture drawn
 * smaller by ImageScaling::resized. That makes resized the reference for the other paths, and its
 * own test pins it down with exact colours.
 */
#include "platform/graphics/ImageScaling.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/ImageError.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

// The divisor is the width over 160, rounded down: 3264 / 160 = 20.4 gives 20, and 319 still gives
// 1.
TEST(ImageScalingTest, ThumbnailDivisorIsTheWholeQuotientAndAtLeastOne) {
    EXPECT_EQ(ImageScaling::thumbnailDivisor(3264), 20);
    EXPECT_EQ(ImageScaling::thumbnailDivisor(320), 2);
    EXPECT_EQ(ImageScaling::thumbnailDivisor(319), 1);
    EXPECT_EQ(ImageScaling::thumbnailDivisor(160), 1);
    EXPECT_EQ(ImageScaling::thumbnailDivisor(159), 1) << "narrower than a thumbnail: kept, not divided by zero";
    EXPECT_EQ(ImageScaling::thumbnailDivisor(0), 1);
}

TEST(ImageScalingTest, ResizedDrawsTheWholePictureIntoTheNewSize) {
    const Image half = TestPictures::make(4, 2, [](int x, int) { return x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    const auto out = ImageScaling::resized(half.withOrientation(ImageOrientation::Down), {40, 10});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), 40);
    // The stored left half is red; turned half round it shows on the right, so blue comes first.
    EXPECT_EQ(TestPictures::pixelAt(*out, 0, 5), (Rgba{0, 0, 255, 255})) << "turned upright";
    EXPECT_EQ(TestPictures::pixelAt(*out, 39, 5), (Rgba{255, 0, 0, 255}));
    // An empty target size yields no picture instead of an empty one.
    EXPECT_FALSE(ImageScaling::resized(half, {0, 10}));
}

TEST(ImageScalingTest, CameraPhotoThumbnailIsAboutOneHundredSixtyWide) {
    const Bytes photo = *JpegCodec::encode(TestPictures::photoLike(1632, 1224), 0.788);
    const ImageResult thumbnail = ImageScaling::decodeThumbnail(photo);
    ASSERT_TRUE(thumbnail);
    // 1632 / 10 x 1224 / 10 = 163.2 x 122.4 points, 164 x 123 pixels.
    EXPECT_EQ(thumbnail.image->pixelWidth(), 164);
    EXPECT_EQ(thumbnail.image->pixelHeight(), 123);
    EXPECT_DOUBLE_EQ(thumbnail.image->size().width, 164);
    // The reference takes the long way, a full decode followed by a draw at the exact fractional
    // size, which again covers 164 x 123 pixels.
    const auto reference = ImageScaling::resized(*JpegCodec::decode(photo, {}).image, {163.2, 122.4});
    EXPECT_GT(TestPictures::psnr(*thumbnail.image, *reference), 30) << "the reduced decode looks the same";
}

TEST(ImageScalingTest, SmallPictureThumbnailKeepsItsSize) {
    // A width of 120 is below 160, so the divisor is 1 and nothing is reduced.
    const Bytes small = *PngCodec::encode(TestPictures::photoLike(120, 90));
    const ImageResult thumbnail = ImageScaling::decodeThumbnail(small);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail.image->size(), (CGSize{120, 90}));
}

TEST(ImageScalingTest, DecodeWithinReducesAsTheTargetAsksAndKeepsThePointSize) {
    struct Case {
        const char* name;
        Bytes bytes;
        ReductionTarget target;
        int expectedWidth, expectedHeight;
        CGSize points;
    };
    // The target's first number bounds the longer side; the second, when given, is what the
    // shorter side is brought to. 300 x 200 with {1000, 50} becomes 75 x 50. For 900 x 30 with
    // {300, 20} a height of 20 would need a width of 600, so the first bound wins and gives 300 x
    // 10. No target enlarges a picture.
    const Case cases[] = {
        {"PNG, reduced row by row", *PngCodec::encode(TestPictures::photoLike(300, 200)), {100}, 100, 67, {300, 200}},
        {"JPEG, reduced while decoding", *JpegCodec::encode(TestPictures::photoLike(800, 600), 0.8), {200}, 200, 150, {800, 600}},
        {"tall PNG", *PngCodec::encode(TestPictures::photoLike(50, 400)), {100}, 13, 100, {50, 400}},
        {"fits already", *PngCodec::encode(TestPictures::photoLike(90, 60)), {100}, 90, 60, {90, 60}},
        {"PNG filling a tile", *PngCodec::encode(TestPictures::photoLike(300, 200)), {1000, 50}, 75, 50, {300, 200}},
        {"JPEG filling a tile", *JpegCodec::encode(TestPictures::photoLike(800, 600), 0.8), {1000, 60}, 80, 60, {800, 600}},
        {"a panorama's tile stays within the longer side", *PngCodec::encode(TestPictures::photoLike(900, 30)), {300, 20}, 300, 10, {900, 30}},
        {"a tile larger than the picture", *PngCodec::encode(TestPictures::photoLike(40, 30)), {1000, 100}, 40, 30, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageResult decoded = ImageScaling::decodeWithin(c.bytes, c.target);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded.image->pixelWidth(), c.expectedWidth);
        EXPECT_EQ(decoded.image->pixelHeight(), c.expectedHeight);
        // Within a reduced pixel, the longer side exactly.
        const double pixelInPoints = std::max(c.points.width, c.points.height) / c.expectedWidth + 1;
        // Sides are rounded to whole pixels, so the shorter one can be off in points: 200 / 3
        // becomes 67 pixels of 3 points each, which is 201 and not 200.
        EXPECT_NEAR(decoded.image->size().width, c.points.width, pixelInPoints);
        EXPECT_NEAR(decoded.image->size().height, c.points.height, pixelInPoints);
        EXPECT_DOUBLE_EQ(std::max(decoded.image->size().width, decoded.image->size().height),
                         std::max(c.points.width, c.points.height));
    }
    EXPECT_FALSE(ImageScaling::decodeWithin(Bytes{1, 2, 3}, {100}));
}

// The row-by-row reduction averages what each pixel covers, as drawing the
// whole picture smaller does, transparency included.
TEST(ImageScalingTest, APngReducedRowByRowLooksAsTheWholePictureDrawnSmaller) {
    const Image photo = TestPictures::photoLike(300, 200);
    const ImageResult reduced = ImageScaling::decodeWithin(*PngCodec::encode(photo), {100});
    ASSERT_TRUE(reduced);
    EXPECT_GT(TestPictures::psnr(*reduced.image, *ImageScaling::resized(photo, {100, 67})), 30);

    const Image halfClear = TestPictures::make(64, 64, [](int x, int) { return Rgba{200, 40, 0, x < 32 ? 255 : 0}; });
    // Each reduced pixel averages a 4 x 4 block. Column 2 covers stored columns 8 to 11, all
    // opaque, and column 12 covers 48 to 51, all clear, so neither sample straddles the edge at
    // 32.
    const ImageResult tile = ImageScaling::decodeWithin(*PngCodec::encode(halfClear), {16});
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile.image->hasAlpha());
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(*tile.image, 2, 8), {200, 40, 0, 255}, 1));
    EXPECT_EQ(TestPictures::pixelAt(*tile.image, 12, 8).a, 0);
}

TEST(ImageScalingTest, ADamagedOrOversizedPngFailsTheRowByRowReduction) {
    const Bytes whole = *PngCodec::encode(TestPictures::photoLike(300, 200));
    const Bytes truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    EXPECT_FALSE(ImageScaling::decodeWithin(truncated, {100}));
    Bytes damaged = whole;
    // Flipping every bit guarantees that the byte changes, whatever it held.
    damaged[damaged.size() / 2] ^= 0xff;
    EXPECT_FALSE(ImageScaling::decodeWithin(damaged, {100}));
    // The reduced 100 x 67 picture would fit these limits; the refusal shows that they are
    // measured against the stored 300 x 200.
    const ImageResult tooLarge = ImageScaling::decodeWithin(whole, {100}, ImageLimits{250, 1'000'000});
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error->code(), ImageError::kTooLarge);
}

}  // namespace
}  // namespace velora::platform::graphics
