#include "tools/screens/ScreensProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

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

Image decodedPicture(const std::filesystem::path& path) {
    const ImageResult decoded = PngCodec::decode(TestPictures::readFile(path), {});
    if (!decoded) throw std::runtime_error("no picture at " + path.string());
    return *decoded.image;
}

bool bluish(const Rgb& colour) { return colour.blue > colour.red + 40; }
bool orange(const Rgb& colour) { return colour.red > colour.blue + 40; }

TEST(ScreensProgram, TheTransferManagerAndTheFileManagerPickersAreRenderedWithTheirRows) {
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

    // The move picker's level under the popover's bar (44): its title bar
    // (46), rows alternating from the even one, the light table under the
    // three folders, and its toolbar from 415 with "移动到这里..." on the left.
    const Image move = decodedPicture(folder.path() / "move-picker.png");
    ASSERT_EQ(move.pixelWidth(), 640);
    ASSERT_EQ(move.pixelHeight(), 1000);
    EXPECT_TRUE(orange(at(move, 200, 44 + 46 + 25)));
    EXPECT_TRUE(bluish(at(move, 200, 44 + 46 + 75)));
    const Rgb table = at(move, 200, 44 + 46 + 250);
    EXPECT_TRUE(table.red > 200 && table.blue > 200);
    EXPECT_TRUE(bluish(at(move, 30, 44 + 415 + 25)));
    EXPECT_FALSE(bluish(at(move, 30, 44 + 410)));

    // The music upload picker: the first and third rows ticked (a slate
    // box), the second not (the row's blue shows around an empty box).
    const Image upload = decodedPicture(folder.path() / "upload-music-picker.png");
    ASSERT_EQ(upload.pixelWidth(), 640);
    ASSERT_EQ(upload.pixelHeight(), 960);
    const auto vividBlue = [](const Rgb& colour) { return colour.blue > colour.red + 120; };
    EXPECT_FALSE(vividBlue(at(upload, 20, 44 + 25)));
    EXPECT_TRUE(vividBlue(at(upload, 20, 44 + 75)));
    EXPECT_FALSE(vividBlue(at(upload, 20, 44 + 125)));
}

}  // namespace
}  // namespace velora::screens
