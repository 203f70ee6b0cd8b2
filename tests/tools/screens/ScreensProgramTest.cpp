/*
 * Checks the screens program in two parts: how its command line is parsed, and what a full run
 * writes into a folder. During the run a hook checks each view's layout before its picture is
 * written and keeps the findings by picture name. Afterwards the files are decoded; some are
 * compared with reference images, and two pickers are sampled at chosen points. The run has to
 * finish before any file is read, and the temporary folder lives until the end of the test.
 */
#include "tools/screens/ScreensProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/PngCodec.h"
#include "platform/ui/ResourceBundle.h"
#include "support/graphics/ReferenceImage.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"
#include "support/app/MeantClipping.h"

namespace velora::screens {
namespace {

using platform::ui::testing::LayoutCheck;
using testsupport::ReferenceImage;
using testsupport::TempDirectory;
using testsupport::TestPictures;

// Each channel is 0 to 255, held as int so that margins can be added without wrapping; alpha is
// dropped.
struct Rgb {
    int red, green, blue;
};

// The opaque pixel at a point of the popover (two pixels a point).
Rgb rgbAt(const Image& picture, double x, double y) {
    // Red lies in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and the shift binds tighter
    // than the mask. The point (30, 484) is read at pixel (60, 968).
    const std::uint32_t pixel = picture.bitmap().pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
    return {static_cast<int>(pixel >> 16 & 0xff), static_cast<int>(pixel >> 8 & 0xff), static_cast<int>(pixel & 0xff)};
}

Image decodedPicture(const std::filesystem::path& path) {
    const ImageResult decoded = PngCodec::decode(TestPictures::readFile(path), {});
    // Throwing ends the test with the path in the message, since there is no image to return for
    // the sampling that follows.
    if (!decoded) throw std::runtime_error("no picture at " + path.string());
    return *decoded.image;
}

// The margin of 40 keeps greys and faint tints from counting as blue.
bool bluish(const Rgb& colour) { return colour.blue > colour.red + 40; }

TEST(ScreensProgram, TheWindowShowsTheTransferManagerOrTheScreenOfAPicture) {
    // An empty windowAt means that no picture was named. For arguments that do not parse, the
    // fields after parses are not looked at.
    struct Case {
        std::vector<std::string> arguments;
        bool parses;
        bool window;
        std::string windowAt;
        std::string outputFolder;
    };
    // A picture name is accepted only right after --window, and a following option is not taken
    // for one: "--window --out x" leaves windowAt empty and sets the folder. A bare name, or --out
    // without a value, fails the parse.
    const Case cases[] = {
        {{}, true, false, "", "build/screens"},
        {{"--window"}, true, true, "", "build/screens"},
        {{"--window", "photo-grid.png"}, true, true, "photo-grid.png", "build/screens"},
        {{"--window", "--out", "x"}, true, true, "", "x"},
        {{"--out", "x", "--window", "a.png"}, true, true, "a.png", "x"},
        {{"photo-grid.png"}, false, false, "", ""},
        {{"--out"}, false, false, "", ""},
    };
    for (const Case& test : cases) {
        // The first entry stands for the program's name. The other pointers refer to strings owned
        // by cases, which outlive the call to parse.
        std::vector<char*> argv{const_cast<char*>("velora-screens")};
        for (const std::string& argument : test.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        const auto options = ScreensProgram::parse(static_cast<int>(argv.size()), argv.data());
        ASSERT_EQ(options.has_value(), test.parses) << test.arguments.size();
        if (!options) continue;
        EXPECT_EQ(options->window, test.window);
        EXPECT_EQ(options->windowAt, test.windowAt);
        EXPECT_EQ(options->outputFolder, test.outputFolder);
    }
}

TEST(ScreensProgram, EveryPictureIsTheReviewedOneAndPassesTheLayoutCheck) {
    // The resource path has to be set before run(), which is where the screens are made.
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    TempDirectory folder;
    ScreensProgram::Options options;
    options.outputFolder = folder.path();
    std::map<std::string, std::string> findings;
    // One hook serves every picture, so the clippings meant on all the kinds of screens are marked
    // each time. A fresh LayoutCheck per picture keeps one screen's findings out of the next
    // one's.
    options.beforeWrite = [&](const std::string& picture, UIView&) {
        LayoutCheck check;
        testsupport::MeantClipping::markTransferScreens(check);
        testsupport::MeantClipping::markWidgets(check);
        testsupport::MeantClipping::markFileManagerRows(check);
        testsupport::MeantClipping::markMovePicker(check);
        testsupport::MeantClipping::markUploadPicker(check);
        testsupport::MeantClipping::markDocumentScreens(check);
        testsupport::MeantClipping::markApplicationScreens(check);
        findings[picture] = LayoutCheck::describe(check.findings());
    };
    // Nothing below makes sense without a full set of files, so a non-zero result stops the test
    // here.
    ASSERT_EQ(ScreensProgram(options).run(), 0);

    for (const char* picture : {"transfer-empty.png", "transfer-manager.png", "transfer-finished.png",
                                "overlay-loading.png", "widgets.png", "file-manager.png",
                                "file-manager-multiselect.png"}) {
        EXPECT_EQ(findings[picture], "") << picture;
        const ImageResult decoded = PngCodec::decode(TestPictures::readFile(folder.path() / picture), {});
        ASSERT_TRUE(decoded) << picture;
        ReferenceImage::expectMatches(*decoded.image, ReferenceImage::beside("tools/screens", picture), 3);
    }
    // These are checked for layout only, without a reference image; the move picker and the music
    // upload picker are also sampled further down.
    for (const char* picture : {"move-picker.png", "upload-music-picker.png", "file-manager-add.png",
                                "file-manager-movie-picker.png", "file-manager-new-folder.png", "file-manager-share.png", "music-cloud.png",
                                "music-local.png", "mini-player.png", "documents.png", "document-viewer.png"}) {
        EXPECT_EQ(findings[picture], "") << picture;
    }

    // The whole application, as the screen shows it.
    for (const char* picture : {"application.png", "application-offline.png", "application-2g.png",
                                "application-upload-menu.png", "application-transfers.png"}) {
        EXPECT_EQ(findings[picture], "") << picture;
        ReferenceImage::expectMatches(decodedPicture(folder.path() / picture),
                                      ReferenceImage::beside("tools/screens", picture), 3);
    }

    // The move picker's level under the popover's bar (44): its title bar
    // (46), rows alternating pale tints under their dark names from the
    // even one, warm then cool, the light table under the three folders,
    // and its toolbar from 415 with "移动到这里..." on the left.
    const Image move = decodedPicture(folder.path() / "move-picker.png");
    // 640 by 1000 pixels is 320 by 500 points at two pixels a point, the scale rgbAt assumes.
    // Another size would put every sample below in the wrong place.
    ASSERT_EQ(move.pixelWidth(), 640);
    ASSERT_EQ(move.pixelHeight(), 1000);
    // The samples sit 25 and 75 points below the two bars, at y = 115 and 165, one in each of the
    // first two rows.
    const Rgb even = rgbAt(move, 200, 44 + 46 + 25);
    const Rgb odd = rgbAt(move, 200, 44 + 46 + 75);
    EXPECT_GT(even.red, even.blue + 10);
    EXPECT_GT(odd.blue, odd.red + 10);
    const Rgb table = rgbAt(move, 200, 44 + 46 + 250);
    EXPECT_TRUE(table.red > 200 && table.blue > 200);
    // The toolbar starts at 44 + 415 = 459: y = 484 lies inside it and y = 454 just above, so the
    // pair pins its upper edge.
    EXPECT_TRUE(bluish(rgbAt(move, 30, 44 + 415 + 25)));
    EXPECT_FALSE(bluish(rgbAt(move, 30, 44 + 410)));

    // The music upload picker: the first and third rows ticked (a slate
    // box), the second not (the row's blue shows around an empty box).
    const Image upload = decodedPicture(folder.path() / "upload-music-picker.png");
    ASSERT_EQ(upload.pixelWidth(), 640);
    ASSERT_EQ(upload.pixelHeight(), 960);
    // The margin is 120 instead of the 40 of bluish, to set the row's strong blue apart from the
    // slate of a ticked box.
    const auto vividBlue = [](const Rgb& colour) { return colour.blue > colour.red + 120; };
    // The same x is read at y = 69, 119 and 169, one sample for each of the three rows' tick
    // boxes.
    EXPECT_FALSE(vividBlue(rgbAt(upload, 20, 44 + 25)));
    EXPECT_TRUE(vividBlue(rgbAt(upload, 20, 44 + 75)));
    EXPECT_FALSE(vividBlue(rgbAt(upload, 20, 44 + 125)));
}

}  // namespace
}  // namespace velora::screens
