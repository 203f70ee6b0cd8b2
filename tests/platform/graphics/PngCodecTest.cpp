/*
 * Checks that PNG encoding and decoding lose no pixel, that the alpha channel is written only when
 * the picture has one, and that bad or oversized data is refused. Most tests encode a generated
 * picture and decode it again. The colour type is also read straight from the encoded bytes, since
 * a round trip alone would not show how the pixels were written.
 */
#include "platform/graphics/PngCodec.h"

#include <gtest/gtest.h>

#include "platform/graphics/ImageError.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

// Counted from the start of the file: 8 + 4 + 4 + 8 + 1 = 25.
constexpr std::size_t kColorTypeOffset = 25;  // in IHDR, after signature, length, type, size, depth
constexpr std::uint8_t kColorTypeRgb = 2;
constexpr std::uint8_t kColorTypeRgba = 6;

TEST(PngCodecTest, RoundTripKeepsEveryPixelIncludingTranslucentOnes) {
    const Image original = TestPictures::make(37, 23, [](int x, int y) {
        return Rgba{(x * 7) % 256, (y * 11) % 256, (x * y) % 256, (x * 13 + y * 5) % 256};
    });
    const auto png = PngCodec::encode(original);
    ASSERT_TRUE(png);
    EXPECT_EQ((*png)[kColorTypeOffset], kColorTypeRgba);
    const ImageResult decoded = PngCodec::decode(*png, {});
    ASSERT_TRUE(decoded) << decoded.error->description();
    EXPECT_TRUE(decoded.image->hasAlpha());
    for (int y = 0; y < original.pixelHeight(); ++y) {
        for (int x = 0; x < original.pixelWidth(); ++x) {
            // Compares the stored pixel values exactly, so rounding anywhere on the way through
            // translucent colours would fail.
            ASSERT_EQ(decoded.image->bitmap().pixel(x, y), original.bitmap().pixel(x, y)) << x << ", " << y;
        }
    }
}

TEST(PngCodecTest, OpaquePictureIsWrittenWithoutAlpha) {
    // Wraps the same pixels in an Image whose last argument declares that it has no alpha, which
    // the encoder has to follow.
    const Image opaque(TestPictures::photoLike(16, 16).sharedBitmap(), 1.0, ImageOrientation::Up, false);
    const auto png = PngCodec::encode(opaque);
    ASSERT_TRUE(png);
    EXPECT_EQ((*png)[kColorTypeOffset], kColorTypeRgb);
    const ImageResult decoded = PngCodec::decode(*png, {});
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded.image->hasAlpha());
    EXPECT_EQ(TestPictures::psnr(*decoded.image, opaque), 99.0);
}

TEST(PngCodecTest, OrientationFlagIsNotWrittenAndPixelsStayAsStored) {
    const Image stored = TestPictures::make(4, 2, [](int x, int) { return Rgba{x == 0 ? 255 : 0, 0, 0, 255}; });
    const ImageResult decoded = PngCodec::decode(*PngCodec::encode(stored.withOrientation(ImageOrientation::Right)), {});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.image->orientation(), ImageOrientation::Up);
    EXPECT_EQ(decoded.image->pixelWidth(), 4);
    // Had the turn been applied, the picture would be 2 wide and its red column would be a row.
    // Unlike JPEG, the flag is lost here, so a caller who needs it must keep it or turn the pixels
    // first.
    EXPECT_EQ(TestPictures::pixelAt(*decoded.image, 0, 1), (Rgba{255, 0, 0, 255}));
}

TEST(PngCodecTest, LimitsAndDamageAreErrors) {
    const Bytes png = *PngCodec::encode(TestPictures::photoLike(64, 64));
    ImageLimits small;
    // 64 * 64 = 4096 pixels is just over the 4032 allowed.
    small.maxPixels = 64 * 63;
    EXPECT_EQ(PngCodec::decode(png, small).error->code(), ImageError::kTooLarge);
    const Bytes truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    EXPECT_EQ(PngCodec::decode(truncated, {}).error->code(), ImageError::kCorruptData);
    Bytes flipped = png;
    // PNG chunks carry checksums, so a single changed byte is enough to be noticed.
    flipped[png.size() / 2] ^= 0xff;
    EXPECT_EQ(PngCodec::decode(flipped, {}).error->code(), ImageError::kCorruptData);
}

}  // namespace
}  // namespace velora::platform::graphics
