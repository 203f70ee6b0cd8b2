/*
 * Feeds the image decoder broken, foreign and oversized input and checks that each case ends in
 * the expected error code. It then checks that a file's content, not its name, picks the codec,
 * while the name sets the scale. The helpers build PNG files with correct checksums that claim any
 * size but hold no pixel data, so the size limit can be tested without large files.
 */
#include "platform/graphics/ImageDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/graphics/ImageError.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

namespace velora::platform::graphics {
namespace {

using testsupport::TempDirectory;
using testsupport::TestPictures;

// Most significant byte first, as PNG stores its numbers: 300 becomes 00 00 01 2c.
void putBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// `typeAndData` must start with the four-letter type. The length field counts the data alone,
// hence the minus 4, while the checksum covers both; an empty IDAT gets length 0.
void putChunk(Bytes& out, const Bytes& typeAndData) {
    putBigEndian(out, static_cast<std::uint32_t>(typeAndData.size() - 4));
    out.insert(out.end(), typeAndData.begin(), typeAndData.end());
    putBigEndian(out, static_cast<std::uint32_t>(crc32(0, typeAndData.data(), static_cast<uInt>(typeAndData.size()))));
}

// A valid PNG header for a picture of any size, with an empty IDAT.
Bytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header = {'I', 'H', 'D', 'R'};
    putBigEndian(header, width);
    putBigEndian(header, height);
    // These five bytes complete the 13 of the header: 4 + 4 for the size, then depth, colour type
    // and three method bytes.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putChunk(out, header);
    putChunk(out, {'I', 'D', 'A', 'T'});
    putChunk(out, {'I', 'E', 'N', 'D'});
    return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(ImageDecoderTest, HostileInputsAreErrorsNeverPictures) {
    const Bytes jpeg = *JpegCodec::encode(TestPictures::photoLike(64, 48), 0.788);
    struct Case {
        const char* name;
        Bytes bytes;
        int code;
    };
    // Size is judged before missing data: 7072 x 7071 is 50,006,112 pixels and too large, while
    // 7071 x 7071 is 49,999,041 and gets as far as the empty IDAT, so it is corrupt. Empty input
    // counts as corrupt too, but a web page matches no signature and is unsupported.
    const Case cases[] = {
        {"zero bytes", {}, ImageError::kCorruptData},
        {"an HTML page", text("<!DOCTYPE html><html><body>502 Bad Gateway</body></html>"),
         ImageError::kUnsupportedFormat},
        {"a truncated JPEG", Bytes(jpeg.begin(), jpeg.begin() + 300), ImageError::kCorruptData},
        {"a JPEG signature alone", {0xff, 0xd8, 0xff}, ImageError::kCorruptData},
        {"a PNG claiming 100,000 x 100,000", pngClaiming(100000, 100000), ImageError::kTooLarge},
        {"a PNG claiming just over 50 megapixels", pngClaiming(7072, 7071), ImageError::kTooLarge},
        {"a PNG claiming just under 50 megapixels, without data", pngClaiming(7071, 7071), ImageError::kCorruptData},
        {"a PNG claiming 1 x 1 without data", pngClaiming(1, 1), ImageError::kCorruptData},
        {"a broken GIF", text("GIF89a\x10\x00\x10\x00\x80\x00\x00\xff"), ImageError::kCorruptData},
        {"a GIF with an empty screen", text(std::string("GIF89a\0\0\0\0\0\0\0;", 14)), ImageError::kCorruptData},
        {"a BMP header alone", text("BM\x10\x00\x00\x00"), ImageError::kCorruptData},
    };
    for (const Case& c : cases) {
        const ImageResult result = ImageDecoder::decode(c.bytes);
        EXPECT_FALSE(result) << c.name;
        // Has to stop the test when there is no error, since the next lines go through the
        // pointer.
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(result.error->domain(), ImageError::kDomain) << c.name;
        EXPECT_EQ(result.error->code(), c.code) << c.name << ": " << result.error->description();
    }
}

TEST(ImageDecoderTest, TheSignatureChoosesTheCodecAndTheNameGivesTheScale) {
    TempDirectory folder;
    const Bytes png = *PngCodec::encode(TestPictures::photoLike(40, 20));
    // A PNG under a .jpg name, as servers and caches do.
    TestPictures::writeFile(folder / "photo.jpg", png);
    TestPictures::writeFile(folder / "icon@2x.png", png);
    TestPictures::writeFile(folder / "bg-568h@2x.png", png);

    const ImageResult plain = ImageDecoder::decodeFile(folder / "photo.jpg");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.image->size(), (CGSize{40, 20}));
    // The 40 x 20 pixels become 20 x 10 points through the @2x in the name.
    EXPECT_EQ(ImageDecoder::decodeFile(folder / "icon@2x.png").image->size(), (CGSize{20, 10}));
    // The scale mark counts after another variant mark as well.
    EXPECT_EQ(ImageDecoder::decodeFile(folder / "bg-568h@2x.png").image->scale(), 2.0);

    // A file that can't be read has its own code, so callers can tell it from damaged content.
    const ImageResult missing = ImageDecoder::decodeFile(folder / "none.png");
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code(), ImageError::kUnreadableFile);
}

}  // namespace
}  // namespace velora::platform::graphics
