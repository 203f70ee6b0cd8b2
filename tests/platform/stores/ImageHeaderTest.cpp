/*
 * Feeds ImageHeader the opening bytes of several image formats, whole and cut short, and checks
 * the format, size and Exif data it reports. Input that ends too early still gives the format if
 * the signature is there, with a size of 0 and no Exif data.
 */
#include "platform/stores/ImageHeader.h"

#include <gtest/gtest.h>

#include "support/foundation/Octets.h"
#include "support/stores/SamplePhotos.h"

namespace velora::platform::stores {
namespace {

TEST(ImageHeaderTest, ReadsFormatSizeAndExifFromTheFirstBytes) {
    // The length is given because the text holds zero bytes. The width follows IHDR in big-endian
    // order, 0x00000100 = 256, then the height, 0x80 = 128.
    Bytes png = testsupport::bytesOf(std::string_view("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x01\x00\0\0\0\x80", 24));
    // GIF sizes are little-endian: 20 03 is 0x0320 = 800 and 58 02 is 0x0258 = 600.
    Bytes gif = testsupport::bytesOf(std::string_view("GIF89a\x20\x03\x58\x02", 10));
    Bytes dated = testsupport::jpegTakenAt("2013:05:01 09:30:00");
    struct Case {
        const char* name;
        Bytes bytes;
        ImageHeader::Format format;
        std::uint32_t width, height;
        bool exif;
    };
    const Case cases[] = {
        {"plain jpeg", testsupport::kSampleJpeg, ImageHeader::Format::Jpeg, 16, 8, false},
        {"jpeg with exif", dated, ImageHeader::Format::Jpeg, 16, 8, true},
        {"jpeg cut before its frame", Bytes(dated.begin(), dated.begin() + 40), ImageHeader::Format::Jpeg, 0, 0,
         false},
        {"png", png, ImageHeader::Format::Png, 256, 128, false},
        {"png cut short", Bytes(png.begin(), png.begin() + 12), ImageHeader::Format::Png, 0, 0, false},
        {"gif", gif, ImageHeader::Format::Gif, 800, 600, false},
        {"text", testsupport::bytesOf("hello"), ImageHeader::Format::Unknown, 0, 0, false},
        {"nothing", {}, ImageHeader::Format::Unknown, 0, 0, false},
    };
    for (const Case& c : cases) {
        ImageHeader header = ImageHeader::read(c.bytes);
        EXPECT_EQ(header.format, c.format) << c.name;
        EXPECT_EQ(header.width, c.width) << c.name;
        EXPECT_EQ(header.height, c.height) << c.name;
        EXPECT_EQ(!header.exif.empty(), c.exif) << c.name;
    }
}

TEST(ImageHeaderTest, ASegmentLengthPastTheEndStopsTheReading) {
    // The segment claims 0xFFF0 = 65520 bytes in a 12-byte input, so the reader has to stop there
    // and not read past the end.
    Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0};
    ImageHeader header = ImageHeader::read(jpeg);
    EXPECT_EQ(header.format, ImageHeader::Format::Jpeg);
    EXPECT_TRUE(header.exif.empty());
    EXPECT_EQ(header.width, 0u);
}

}  // namespace
}  // namespace velora::platform::stores
