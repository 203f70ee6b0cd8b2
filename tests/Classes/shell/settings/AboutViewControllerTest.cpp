// The about screen: its title, its two labels in the application's blue and
// the application's mark.

#include "Classes/shell/settings/AboutViewController.h"

#include <gtest/gtest.h>

#include "Classes/uikit/UIColorExtend.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/graphics/TestPictures.h"
#include "support/ui_testing/ScreenDriver.h"

using namespace velora;
using namespace velora::app;

namespace {

// Loads the screen from its nib inside a navigation controller, whose bar shows the title, so the
// title can be looked for both as a property and in the text on screen.
TEST(AboutViewControllerTest, ShowsItsLabelsInBlueUnderItsTitle) {
    // Set before the screen is made, since the nib and the pictures are looked up under this path.
    platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    testsupport::ScreenDriver driver;
    auto about = std::make_shared<AboutViewController>(AboutViewController::kNibName);
    driver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(about));
    driver.settle();

    EXPECT_EQ(about->title(), "关于");
    for (const auto& label : {about->label1(), about->label4()}) {
        // Stops the test on a label the nib did not connect, before it is dereferenced on the next
        // line.
        ASSERT_TRUE(label);
        EXPECT_EQ(label->textColor(), UIColorExtend::getColor("0D73B5")) << label->text();
    }
    EXPECT_EQ(about->label4()->text(), "Velora 项目 版权所有");
    ASSERT_TRUE(about->aboutview());
    ASSERT_TRUE(about->aboutview()->image());
    // A white cloud on a blue tile, not a plain square.
    const Image& mark = about->aboutview()->image()->CGImage();
    const testsupport::Rgba cloud = testsupport::TestPictures::pixelAt(mark, 36, 72);
    const testsupport::Rgba tile = testsupport::TestPictures::pixelAt(mark, 20, 100);
    // Two sample points tell the mark from a plain square. The cloud's may differ from opaque
    // white by 8, while the tile's blue must exceed its red by more than 100; a white pixel, with
    // equal channels, would fail that.
    EXPECT_TRUE(testsupport::TestPictures::near(cloud, {255, 255, 255, 255}, 8)) << cloud;
    EXPECT_GT(tile.b, tile.r + 100) << tile;
    EXPECT_NE(driver.screenText().find("关于"), std::string::npos);
    EXPECT_TRUE(about->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(about->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
    // Called directly, as the platform would on unloading the view. The screen must let go of its
    // picture view here.
    about->viewDidUnload();
    EXPECT_FALSE(about->aboutview());
    driver.keyWindow()->setRootViewController(nullptr);
}

}  // namespace
