/*
 * Draws the share screens into PNG files and checks the decoded files, not the live views. Each
 * time the scene hands over a screen, the callback files its layout findings and its decoded
 * picture under the screen's name. The assertions that follow read only those two maps, so they
 * depend on the callback having run for each name they ask for.
 */
#include "tools/screens/ShareScene.h"

#include <gtest/gtest.h>

#include <map>

#include "Classes/ApplicationHooks.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/graphics/ReferenceImage.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"
#include "tools/screens/ViewPng.h"

namespace velora::screens {
namespace {

using testsupport::ReferenceImage;
using testsupport::Rgba;
using testsupport::TestPictures;

class ShareSceneTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;
    testsupport::TempDirectory folder;
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::map<std::string, Image> pictures;
    std::map<std::string, std::string> findings;

    void SetUp() override {
        app::ApplicationHooks::install();
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        Paths::setDataDirectory(folder.path().string());
        UserDefaults::resetStandardUserDefaults();
        Config::getInstance().setStrMobileNumber(std::string("13800138000"));
        driver.keyWindow()->setRootViewController(host);
        driver.settle();
    }
    void TearDown() override {
        // Undoes the process-wide phone number, data path and defaults, so a later test does not
        // inherit them. It runs before the members are destroyed, so the data path is let go while
        // the folder object still exists.
        Config::getInstance().setStrMobileNumber(std::nullopt);
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    // Two pixels a point.
    static Rgba at(const Image& picture, double x, double y) {
        // Scales before cutting to whole pixels: at two pixels a point, x 680 reads pixel column
        // 1360.
        return TestPictures::pixelAt(picture, static_cast<int>(x * ViewPng::kScale), static_cast<int>(y * ViewPng::kScale));
    }
};

TEST_F(ShareSceneTest, EveryShareScreenIsWrittenAtItsSizeAndTheKeyOnesAreTheReviewedOnes) {
    const bool written = ShareScene(*host).writeScreens([&](const std::string& name, UIView& view) {
        findings[name] = driver.layoutFindings();
        const auto path = folder.path() / name;
        if (!ViewPng::writePNG(view, path.string())) return false;
        // Reading the file back makes the later checks cover the written bytes as well as the
        // drawing.
        const ImageResult decoded = PngCodec::decode(TestPictures::readFile(path), {});
        if (!decoded) return false;
        // If a name came twice, emplace would keep the first picture, whereas the findings above
        // would be those of the last.
        pictures.emplace(name, *decoded.image);
        return true;
    });
    ASSERT_TRUE(written);

    // Sizes in points: 1024 by 748 must give 2048 by 1496 pixels. The recommend prompt has no
    // entry, and only its presence is checked below.
    const std::map<std::string, CGSize> sizes = {{"share-picture.png", {1024, 748}},
                                                 {"recommend-compose.png", {540, 620}},
                                                 {"share-link-compose.png", {540, 620}},
                                                 {"compose-widgets.png", {480, 260}}};
    for (const auto& [name, size] : sizes) {
        // Asserted first because at() throws on a missing name.
        ASSERT_EQ(pictures.count(name), 1u) << name;
        EXPECT_EQ(pictures.at(name).pixelWidth(), size.width * ViewPng::kScale) << name;
        EXPECT_EQ(pictures.at(name).pixelHeight(), size.height * ViewPng::kScale) << name;
        EXPECT_EQ(findings[name], "") << name;
    }
    ASSERT_EQ(pictures.count("recommend-prompt.png"), 1u);

    // The switches at x 660 under the 44-point bar: Sina's on (blue), the others off.
    const Image& share = pictures.at("share-picture.png");
    const auto blue = [](const Rgba& pixel) { return pixel.b > pixel.r + 80; };
    // Each y adds the bar, the row's offset and 15 points into the row.
    EXPECT_FALSE(blue(at(share, 680, 44 + 232 + 15)));
    EXPECT_TRUE(blue(at(share, 680, 44 + 273 + 15)));
    EXPECT_FALSE(blue(at(share, 680, 44 + 310 + 15)));

    for (const char* name : {"share-picture.png", "recommend-compose.png"}) {
        ReferenceImage::expectMatches(pictures.at(name), ReferenceImage::beside("tools/screens", name), 3);
    }
}

}  // namespace
}  // namespace velora::screens
