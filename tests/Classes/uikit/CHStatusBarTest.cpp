/*
 * Checks the small message window that overlays the status bar: its level and geometry, how a
 * message or the lack of one changes its visibility, and which orientations it accepts.
 */
#include "Classes/uikit/CHStatusBar.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/ui_testing/ScreenDriver.h"

using namespace velora::app;
using namespace velora::testsupport;

TEST(CHStatusBar, MessageWindowAboveTheStatusBar) {
    ScreenDriver driver;
    auto bar = std::make_shared<CHStatusBar>();
    EXPECT_EQ(bar->windowLevel(), UIWindowLevelStatusBar + 1);
    EXPECT_EQ(bar->frame(), (CGRect{{0, 0}, {1024, 20}}));
    // The label takes the right end of the 1024-point bar: 1024 − 200 = 824.
    EXPECT_EQ(bar->lblStatus()->frame(), (CGRect{{824, 0}, {200, 20}}));
    EXPECT_EQ(bar->lblStatus()->font(), UIFont::boldSystemFontOfSize(12));

    // Hidden beforehand so that the next call proves something: a missing message must not bring
    // the window back.
    bar->setHidden(true);
    bar->showWithStatusMessage(std::nullopt);
    EXPECT_TRUE(bar->isHidden());
    bar->showWithStatusMessage("正在同步");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(driver.viewWithText("正在同步"));
    bar->hide();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(driver.viewWithText("正在同步"));

    EXPECT_TRUE(bar->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(bar->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeRight));
    EXPECT_FALSE(bar->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
}
