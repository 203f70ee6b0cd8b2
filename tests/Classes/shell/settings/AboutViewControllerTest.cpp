// The about screen: its title and its two labels in the application's blue.

#include "Classes/shell/settings/AboutViewController.h"

#include <gtest/gtest.h>

#include "Classes/uikit/UIColorExtend.h"
#include "platform/ui/nib/ResourceBundle.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/ui_testing/ScreenDriver.h"

using namespace velora;
using namespace velora::app;

namespace {

TEST(AboutViewControllerTest, ShowsItsLabelsInBlueUnderItsTitle) {
    platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    testsupport::ScreenDriver driver;
    auto about = std::make_shared<AboutViewController>(AboutViewController::kNibName);
    driver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(about));
    driver.settle();

    EXPECT_EQ(about->title(), "关于");
    for (const auto& label : {about->label1(), about->label4()}) {
        ASSERT_TRUE(label);
        EXPECT_EQ(label->textColor(), UIColorExtend::getColor("0D73B5")) << label->text();
    }
    ASSERT_TRUE(about->aboutview());
    EXPECT_NE(driver.screenText().find("关于"), std::string::npos);
    EXPECT_TRUE(about->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(about->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
    about->viewDidUnload();
    EXPECT_FALSE(about->aboutview());
    driver.keyWindow()->setRootViewController(nullptr);
}

}  // namespace
