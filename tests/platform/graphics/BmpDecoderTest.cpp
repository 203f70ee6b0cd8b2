/*
 * Builds small BMP files byte by byte and checks the pixels or the error code the decoder gives
 * for them. The put helpers write little-endian numbers, and bitmapFile uses them to join headers,
 * palette and rows into one file. Rows go in exactly as they are to be stored, so a test supplies
 * its own padding and row order.
 */
#include "platform/graphics/BmpDecoder.h"

#include <gtest/gtest.h>

#include "platform/graphics/ImageError.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

// Writes the low byte first and drops bits above the lowest 16, so 0x1234 becomes 34 12.
void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// A bitmap with an info header (40 bytes, or 56 with four masks), then the
// extra bytes (palette), then the rows as given.
Bytes bitmapFile(int width, int height, int bits, std::uint32_t compression, const std::vector<std::uint32_t>& masks,
                 const Bytes& extra, const Bytes& rows) {
    // Masks count as part of the info header here: four of 4 bytes raise it from 40 to 56, which
    // also moves the pixel offset.
    const std::uint32_t headerSize = masks.empty() ? 40 : 56;
    // The 14 is the file header. A two-colour palette of 8 bytes gives 14 + 40 + 8 = 62.
    const std::uint32_t offset = 14 + headerSize + static_cast<std::uint32_t>(extra.size());
    Bytes out = {'B', 'M'};
    put32(out, offset + static_cast<std::uint32_t>(rows.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, headerSize);
    put32(out, static_cast<std::uint32_t>(width));
    // A negative height, which marks rows stored top first, wraps to its two's complement form and
    // so keeps its sign when read as a signed number.
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bits));
    put32(out, compression);
    // These five fields bring the info header to its 40 bytes. A colour count of zero among them
    // means the full palette for the bit depth.
    for (int i = 0; i < 5; ++i) put32(out, 0);
    for (std::uint32_t mask : masks) put32(out, mask);
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

TEST(BmpDecoderTest, TwentyFourBitRowsAreStoredBottomUpWithPadding) {
    // 2 x 2: bottom row blue, white; top row red, green; rows padded to 8 bytes.
    const Bytes rows = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    // Pixels are stored as blue, green, red, so the leading 255, 0, 0 is the blue pixel expected
    // at (0, 1).
    const ImageResult result = BmpDecoder::decode(bitmapFile(2, 2, 24, 0, {}, {}, rows), {});
    ASSERT_TRUE(result) << result.error->description();
    const Image& image = *result.image;
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_EQ(TestPictures::pixelAt(image, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(TestPictures::pixelAt(image, 1, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(TestPictures::pixelAt(image, 0, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(TestPictures::pixelAt(image, 1, 1), (Rgba{255, 255, 255, 255}));
}

TEST(BmpDecoderTest, PalettedTopDownRows) {
    // Each entry is blue, green, red and a reserved byte, so 0, 128, 255, 0 reads as (255, 128,
    // 0).
    const Bytes palette = {0, 0, 0, 0, 0, 128, 255, 0};  // black, orange
    const Bytes rows = {0b01000000, 0, 0, 0, 0b10000000, 0, 0, 0};  // 2 x 2 at 1 bit: (0,1) / (1,0)
    // With height -2 the first stored row is the top one; its leading bits 01 give black, then
    // orange.
    const ImageResult result = BmpDecoder::decode(bitmapFile(2, -2, 1, 0, {}, palette, rows), {});
    ASSERT_TRUE(result);
    EXPECT_EQ(TestPictures::pixelAt(*result.image, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(TestPictures::pixelAt(*result.image, 1, 0), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(TestPictures::pixelAt(*result.image, 0, 1), (Rgba{255, 128, 0, 255}));
}

TEST(BmpDecoderTest, BitFieldsWithAlphaGiveTranslucentPixels) {
    const std::vector<std::uint32_t> masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    Bytes rows;
    put32(rows, 0x80ff0000);  // red at half alpha
    const ImageResult result = BmpDecoder::decode(bitmapFile(1, 1, 32, 3, masks, {}, rows), {});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result.image->hasAlpha());
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(*result.image, 0, 0), Rgba{255, 0, 0, 128}, 1));

    Bytes zeroAlpha;
    // The only pixel has alpha 0, yet the green must come out opaque instead of vanishing.
    put32(zeroAlpha, 0x0000ff00);
    const ImageResult opaque = BmpDecoder::decode(bitmapFile(1, 1, 32, 3, masks, {}, zeroAlpha), {});
    ASSERT_TRUE(opaque);
    EXPECT_EQ(TestPictures::pixelAt(*opaque.image, 0, 0), (Rgba{0, 255, 0, 255}));
}

TEST(BmpDecoderTest, DamagedOrUnsupportedFilesAreErrors) {
    const Bytes rows(8, 0);
    const Bytes good = bitmapFile(2, 2, 24, 0, {}, {}, rows);
    EXPECT_EQ(BmpDecoder::decode(Bytes(good.begin(), good.end() - 1), {}).error->code(), ImageError::kCorruptData);
    // 20 bytes end just 6 bytes into the info header.
    EXPECT_EQ(BmpDecoder::decode(Bytes(good.begin(), good.begin() + 20), {}).error->code(), ImageError::kCorruptData);
    EXPECT_EQ(BmpDecoder::decode(bitmapFile(2, 2, 8, 1, {}, {}, rows), {}).error->code(),
              ImageError::kUnsupportedFormat);
    EXPECT_EQ(BmpDecoder::decode(bitmapFile(2, 2, 7, 0, {}, {}, rows), {}).error->code(), ImageError::kCorruptData);
    // Too large is expected although the rows are far too short as well, so the size limit has to
    // be tested before the data length.
    EXPECT_EQ(BmpDecoder::decode(bitmapFile(100000, 100000, 24, 0, {}, {}, rows), {}).error->code(),
              ImageError::kTooLarge);
    // A negative width has no meaning, unlike a negative height.
    EXPECT_EQ(BmpDecoder::decode(bitmapFile(-2, 2, 24, 0, {}, {}, rows), {}).error->code(), ImageError::kCorruptData);
}

}  // namespace
}  // namespace velora::platform::graphics
