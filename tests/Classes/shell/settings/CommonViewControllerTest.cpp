// The base screen's one loading overlay.

#include "Classes/shell/settings/CommonViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIImage.h"
#include "support/ui_testing/ScreenDriver.h"

using namespace velora;
using namespace velora::app;

namespace {

// Makes the screen the root of the driver's window, so that its view is loaded and overlays can be
// counted in the real view tree. The count comes from that tree and not from progressHUD(), so an
// overlay the screen had forgotten but left in place would still be found.
class CommonViewControllerTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;
    std::shared_ptr<CommonViewController> screen = std::make_shared<CommonViewController>();

    void SetUp() override {
        platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        driver.keyWindow()->setRootViewController(screen);
        driver.settle();
    }
    // Takes the screen out of the window before the driver is destroyed.
    void TearDown() override { driver.keyWindow()->setRootViewController(nullptr); }

    std::size_t overlaysShown() { return driver.findAll<ProgressHUD>().size(); }
};

// The background compares equal although the pattern colour is made anew here from the image's
// name.
TEST_F(CommonViewControllerTest, HasThePatternedBackgroundAndTurnsToUprightPortraitOnly) {
    EXPECT_EQ(screen->view()->backgroundColor(),
              UIColor::colorWithPatternImage(UIImage::imageNamed(CommonViewController::kBackgroundImage)));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
}

TEST_F(CommonViewControllerTest, ShowsOneOverlayAtATimeAndHidingWithoutOneDoesNothing) {
    // Hiding before an overlay was ever loaded must be harmless, so callers need not ask first.
    screen->setProgressHUDHide();
    EXPECT_EQ(overlaysShown(), 0u);

    screen->loadProgressHUD();
    // The second load replaces the first overlay and does not stack another on it. With two in the
    // view, one call to hide would leave the screen covered.
    screen->loadProgressHUD();
    driver.settle();
    EXPECT_EQ(overlaysShown(), 1u) << "the earlier overlay went first";
    ASSERT_TRUE(screen->progressHUD());
    EXPECT_EQ(screen->progressHUD()->labelText(), "加载中...");
    // The last subview is drawn on top, so the overlay covers the rest of the content.
    EXPECT_EQ(screen->view()->subviews().back(), screen->progressHUD()) << "in front";
    EXPECT_NE(driver.screenText().find("加载中..."), std::string::npos);

    screen->setProgressHUDHide();
    EXPECT_EQ(overlaysShown(), 0u);
    EXPECT_FALSE(screen->progressHUD());
}

}  // namespace
