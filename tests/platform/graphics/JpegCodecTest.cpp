/*
 * Checks JPEG encoding and decoding: the quality scale, reduction during decoding, the orientation
 * flag and the refusal of bad data. Most tests encode a generated picture and decode it again, and
 * since JPEG loses detail they compare by PSNR or with a colour tolerance. The orientation test
 * also splices an EXIF segment into encoded bytes and draws the decoded picture through a
 * BitmapContext, so that the flag and its effect on drawing are checked together.
 */
#include "platform/graphics/JpegCodec.h"

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/ImageError.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

// Quality runs linearly from 10 at 0.0 to 100 at 1.0, rounded to the nearest whole number: 10 + 90
// * 0.788 = 80.92 gives 81. Input outside 0 to 1 is clamped first.
TEST(JpegCodecTest, QualityMapsOntoLibjpegQuality) {
    EXPECT_EQ(JpegCodec::libjpegQuality(0.0), 10);
    EXPECT_EQ(JpegCodec::libjpegQuality(0.3), 37);
    EXPECT_EQ(JpegCodec::libjpegQuality(0.55), 60);
    EXPECT_EQ(JpegCodec::libjpegQuality(0.788), 81);
    EXPECT_EQ(JpegCodec::libjpegQuality(1.0), 100);
    EXPECT_EQ(JpegCodec::libjpegQuality(-1), 10);
    EXPECT_EQ(JpegCodec::libjpegQuality(7), 100);
}

TEST(JpegCodecTest, EachQualityTheSystemUsesStaysAboveItsFidelityAndGrowsTheFile) {
    struct Case {
        double quality;
        double minimumPsnr;
    };
    const Image original = TestPictures::photoLike(256, 192);
    std::size_t previousSize = 0;
    // The cases must stay in rising order of quality, because each file size is compared with the
    // one before.
    for (const Case& c : {Case{0.0, 27}, Case{0.3, 33}, Case{0.55, 35}, Case{0.788, 37}, Case{1.0, 42}}) {
        const auto jpeg = JpegCodec::encode(original, c.quality);
        ASSERT_TRUE(jpeg);
        const ImageResult decoded = JpegCodec::decode(*jpeg, {});
        ASSERT_TRUE(decoded) << decoded.error->description();
        EXPECT_FALSE(decoded.image->hasAlpha());
        EXPECT_GE(TestPictures::psnr(*decoded.image, original), c.minimumPsnr) << "quality " << c.quality;
        EXPECT_GT(jpeg->size(), previousSize) << "quality " << c.quality;
        previousSize = jpeg->size();
    }
}

// The reduction is the largest of 1, 2, 4 and 8 that leaves both sides at or above their minimum,
// where 0 sets no minimum for that side. 3264 / 8 = 408 satisfies 164 but falls one short of 409,
// so that case drops to 4. With no minimum at all nothing is reduced.
TEST(JpegCodecTest, ReducesWhileDecodingToNoLessThanTheMinimum) {
    EXPECT_EQ(JpegCodec::reductionFor(3264, 2448, 0, 0), 1);
    EXPECT_EQ(JpegCodec::reductionFor(3264, 2448, 164, 123), 8);
    EXPECT_EQ(JpegCodec::reductionFor(3264, 2448, 409, 0), 4);
    EXPECT_EQ(JpegCodec::reductionFor(1000, 750, 0, 300), 2);
    EXPECT_EQ(JpegCodec::reductionFor(100, 75, 100, 75), 1);

    const Bytes jpeg = *JpegCodec::encode(TestPictures::photoLike(801, 600), 0.788);
    EXPECT_EQ(JpegCodec::pixelSize(jpeg), std::make_pair(801, 600));
    // A quarter of 801 is 200.25, rounded up to 201, which still meets the minimum of 200; an
    // eighth would not.
    const ImageResult reduced = JpegCodec::decode(jpeg, {{}, 200, 0});
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced.image->pixelWidth(), 201);
    EXPECT_EQ(reduced.image->pixelHeight(), 150);
}

// Decoded pixels go into buffers that may still hold an earlier picture's.
TEST(JpegCodecTest, APictureDecodedIntoAReusedBufferHoldsOnlyItsOwnPixels) {
    // Copies whole strides, so bytes past the visible width are compared too. The copy is needed
    // because the decoded picture dies on return, which also frees its buffer for the next decode.
    const auto pixelsOf = [](const Bytes& jpeg) {
        const ImageResult decoded = JpegCodec::decode(jpeg, {});
        const Bitmap& bitmap = decoded.image->bitmap();
        const auto* data = reinterpret_cast<const std::uint8_t*>(bitmap.row(0));
        return std::vector<std::uint8_t>(data, data + static_cast<std::ptrdiff_t>(bitmap.stride()) * bitmap.height());
    };
    const Bytes dark = *JpegCodec::encode(TestPictures::make(160, 120, [](int, int) { return Rgba{0, 0, 0, 255}; }), 0.8);
    const Bytes photo = *JpegCodec::encode(TestPictures::photoLike(160, 120), 0.8);
    const std::vector<std::uint8_t> expected = pixelsOf(dark);
    for (int round = 0; round < 3; ++round) {
        // The result is dropped on purpose: the call leaves a freed buffer full of photo pixels
        // for the dark picture to land in.
        pixelsOf(photo);
        EXPECT_EQ(pixelsOf(dark), expected) << "round " << round;
    }
}

// A JPEG of four coloured quadrants with an EXIF orientation tag spliced in
// after the start-of-image marker.
Bytes quadrantsWithExif(int exifOrientation) {
    const Image stored = TestPictures::make(48, 32, [](int x, int y) {
        if (y < 16) return x < 24 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        return x < 24 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255};
    });
    Bytes jpeg = *JpegCodec::encode(stored, 1.0);
    const Bytes payload = ExifOrientation::app1Payload(exifOrientation);
    // The segment length counts its own two bytes but not the 0xff 0xe1 marker, and is written
    // high byte first.
    const std::size_t length = payload.size() + 2;
    Bytes segment = {0xff, 0xe1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    segment.insert(segment.end(), payload.begin(), payload.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

TEST(JpegCodecTest, ExifOrientationSetsTheFlagAndDrawingShowsThePictureUpright) {
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
    // The stored quadrants are red, green / blue, yellow. EXIF says where the
    // stored first row and first column are seen: e.g. 6 is "row 0 on the
    // right, column 0 at the top", so the stored top-left shows top right.
    struct Case {
        int exif;
        ImageOrientation flag;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    // The colours are listed as seen after turning. For 6 the stored left column, red over blue,
    // becomes the top row read from right to left, so blue shows top left and red top right.
    const Case cases[] = {
        {1, ImageOrientation::Up, red, green, blue, yellow},
        {2, ImageOrientation::UpMirrored, green, red, yellow, blue},
        {3, ImageOrientation::Down, yellow, blue, green, red},
        {4, ImageOrientation::DownMirrored, blue, yellow, red, green},
        {5, ImageOrientation::LeftMirrored, red, blue, green, yellow},
        {6, ImageOrientation::Right, blue, red, yellow, green},
        {7, ImageOrientation::RightMirrored, yellow, green, blue, red},
        {8, ImageOrientation::Left, green, yellow, red, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exif);
        const ImageResult decoded = JpegCodec::decode(quadrantsWithExif(c.exif), {});
        ASSERT_TRUE(decoded);
        const Image& image = *decoded.image;
        EXPECT_EQ(image.orientation(), c.flag);
        // The decoder only sets the flag and leaves the stored 48 x 32 pixels alone; size()
        // reports 32 x 48 for values 5 to 8, and the canvas follows it.
        EXPECT_EQ(image.pixelWidth(), 48);
        const CGSize size = image.size();
        auto canvas = BitmapContext::create(size);
        canvas->context().drawImageInRect(image, {{0, 0}, size});
        const Image upright = *canvas->image();
        // Samples lie about four pixels in from each corner, well away from the seams between
        // quadrants, where JPEG smears colours. The tolerance of 40 covers the remaining loss.
        const int right = static_cast<int>(size.width) - 4, bottom = static_cast<int>(size.height) - 4;
        EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(upright, 4, 4), c.topLeft, 40));
        EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(upright, right, 4), c.topRight, 40));
        EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(upright, 4, bottom), c.bottomLeft, 40));
        EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(upright, right, bottom), c.bottomRight, 40));
    }
}

TEST(JpegCodecTest, EncodingKeepsTheOrientationFlag) {
    const Image turned = TestPictures::photoLike(32, 16).withOrientation(ImageOrientation::RightMirrored);
    // Only bytes pass between the two calls, so the flag must have been written into the file by
    // the encoder.
    const ImageResult decoded = JpegCodec::decode(*JpegCodec::encode(turned, 0.55), {});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.image->orientation(), ImageOrientation::RightMirrored);
    EXPECT_EQ(decoded.image->size(), (CGSize{16, 32}));
}

TEST(JpegCodecTest, DamagedTruncatedOrOversizedDataIsAnError) {
    const Bytes jpeg = *JpegCodec::encode(TestPictures::photoLike(128, 96), 0.788);
    // Cutting the last two bytes removes just the end-of-image marker. libjpeg's stock memory
    // source merely warns about a premature end and supplies a marker itself, so an error here
    // requires the decoder to treat that condition as failure.
    for (std::size_t keep : {std::size_t{3}, std::size_t{200}, jpeg.size() / 2, jpeg.size() - 2}) {
        const Bytes truncated(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(keep));
        const ImageResult result = JpegCodec::decode(truncated, {});
        ASSERT_FALSE(result) << "kept " << keep;
        EXPECT_EQ(result.error->code(), ImageError::kCorruptData);
    }
    ImageLimits small;
    // The width of 128 passes this limit while the height of 96 does not, so one side is enough to
    // refuse the picture.
    small.maxSide = 100;
    EXPECT_EQ(JpegCodec::decode(jpeg, {small}).error->code(), ImageError::kTooLarge);
}

}  // namespace
}  // namespace velora::platform::graphics
