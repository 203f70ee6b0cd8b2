#include "tools/screens/ScreensProgram.h"

#include <gtest/gtest.h>

#include "platform/graphics/PngCodec.h"
#include "platform/ui/ResourceBundle.h"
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
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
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
    // The popover's content: the bar (44), the tabs (31), then the rows; the
    // first row is the running download, its bar (50, 25, 110, 10) in the
    // downloads' blue up to its 40 %, the rest of its track light.
    const Rgb done = at(picture, 60, 44 + 31 + 30);
    EXPECT_TRUE(done.blue > done.red + 80 && done.blue > done.green + 80) << done.red << " " << done.green << " " << done.blue;
    const Rgb left = at(picture, 140, 44 + 31 + 30);
    EXPECT_GT(left.red, 150);
    // The backup row under the list (380, its header 21): the uploads' green.
    const Rgb backup = at(picture, 60, 44 + 380 + 21 + 30);
    EXPECT_TRUE(backup.green > backup.red + 40 && backup.green > backup.blue + 40)
        << backup.red << " " << backup.green << " " << backup.blue;
}

}  // namespace
}  // namespace velora::screens
