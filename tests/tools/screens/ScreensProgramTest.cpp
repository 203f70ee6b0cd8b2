#include "tools/screens/ScreensProgram.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/graphics/PngCodec.h"
#include "platform/ui/ResourceBundle.h"
#include "support/ReferenceImage.h"
#include "support/TempDirectory.h"
#include "support/TestPictures.h"
#include "support/MeantClipping.h"

namespace velora::screens {
namespace {

using platform::ui::testing::LayoutCheck;
using testsupport::ReferenceImage;
using testsupport::TempDirectory;
using testsupport::TestPictures;

TEST(ScreensProgram, EveryPictureIsTheReviewedOneAndPassesTheLayoutCheck) {
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    TempDirectory folder;
    ScreensProgram::Options options;
    options.outputFolder = folder.path();
    std::map<std::string, std::string> findings;
    options.beforeWrite = [&](const std::string& picture, UIView&) {
        LayoutCheck check;
        testsupport::MeantClipping::markTransferScreens(check);
        testsupport::MeantClipping::markWidgets(check);
        findings[picture] = LayoutCheck::describe(check.findings());
    };
    ASSERT_EQ(ScreensProgram(options).run(), 0);

    for (const char* picture : {"transfer-empty.png", "transfer-manager.png", "transfer-finished.png",
                                "overlay-loading.png", "widgets.png"}) {
        EXPECT_EQ(findings[picture], "") << picture;
        const ImageResult decoded = PngCodec::decode(TestPictures::readFile(folder.path() / picture), {});
        ASSERT_TRUE(decoded) << picture;
        ReferenceImage::expectMatches(*decoded.image, ReferenceImage::beside("tools/screens", picture), 3);
    }
}

}  // namespace
}  // namespace velora::screens
