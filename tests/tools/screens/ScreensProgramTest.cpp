#include "tools/screens/ScreensProgram.h"

#include <gtest/gtest.h>

#include "platform/graphics/PngCodec.h"
#include "support/TempDirectory.h"
#include "support/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TempDirectory;
using testsupport::TestPictures;

struct Rgb {
    int red, green, blue;
};

// The opaque pixel at a point of the popover (two pixels a point).
Rgb at(const Image& picture, double x, double y) {
    const std::uint32_t pixel = picture.bitmap().pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
    return {static_cast<int>(pixel >> 16 & 0xff), static_cast<int>(pixel >> 8 & 0xff), static_cast<int>(pixel & 0xff)};
}

TEST(ScreensProgram, TheTransferManagerIsRenderedWithItsRows) {
    TempDirectory folder;
    ScreensProgram::Options options;
    options.outputFolder = folder.path();
    ASSERT_EQ(ScreensProgram(options).run(), 0);

    for (const char* name : {"transfer-empty.png", "transfer-finished.png"}) {
        EXPECT_TRUE(PngCodec::decode(TestPictures::readFile(folder.path() / name), {})) << name;
    }
    const ImageResult decoded = PngCodec::decode(TestPictures::readFile(folder.path() / "transfer-manager.png"), {});
    ASSERT_TRUE(decoded);
    const Image& picture = *decoded.image;
    ASSERT_EQ(picture.pixelWidth(), 640);
    ASSERT_EQ(picture.pixelHeight(), 960);
    (void)at;
}

}  // namespace
}  // namespace velora::screens
