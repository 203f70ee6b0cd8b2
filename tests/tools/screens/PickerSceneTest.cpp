#include "tools/screens/PickerScene.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/LayoutCheck.h"
#include "support/ReferenceImage.h"
#include "support/TestPictures.h"
#include "support/ViewPicture.h"
#include "tools/screens/SceneClock.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {
namespace {

using platform::ui::testing::LayoutCheck;
using testsupport::ReferenceImage;
using testsupport::TestPictures;
using testsupport::ViewPicture;

class PickerSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        window->setRootViewController(host);
        window->makeKeyAndVisible();
    }
    void TearDown() override { Clock::install(nullptr); }

    std::shared_ptr<SceneClock> clock = SceneClock::install();
    ScreensLoopback loopback;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::map<std::string, std::string> findings;
    std::map<std::string, Image> pictures;
};

TEST_F(PickerSceneTest, PickersShowTheLibraryAsReviewedAndPassTheLayoutCheck) {
    ASSERT_TRUE(PickerScene(*host).writeScreens([this](const std::string& name, UIView& view) {
        LayoutCheck check;
        findings[name] = LayoutCheck::describe(check.findingsIn(view));
        pictures.emplace(name, ViewPicture::render(view));
        return true;
    }));
    for (const char* name : {"album-list.png", "asset-grid.png", "album-refused.png", "upload-menu.png",
                             "movie-picker.png"}) {
        ASSERT_TRUE(pictures.count(name)) << name;
        EXPECT_EQ(findings[name], "") << name;
        ReferenceImage::expectMatches(pictures.at(name), ReferenceImage::beside("tools/screens", name), 3);
    }
    // The grid under the navigation bar (44): thumbnails at x = 4 + 79 i,
    // y 2 in their row; a marked one washed pale, an unmarked one its own
    // colour.
    const Image& grid = pictures.at("asset-grid.png");
    const double scale = static_cast<double>(grid.pixelWidth()) / 320;
    const auto pixel = [&](double x, double y) {
        return TestPictures::pixelAt(grid, static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    for (int i = 0; i < 4; ++i) {
        const auto centre = pixel(4 + 79 * i + 20, 44 + 2 + 20);
        const auto own = TestPictures::opaque(PickerScene::kTravelColours[i]);
        EXPECT_EQ(TestPictures::near(centre, own, 24), i != 0 && i != 2) << "thumbnail " << i;
    }
}

}  // namespace
}  // namespace velora::screens
