/*
 * Checks that a tap on either side of a page control steps the page by one and that the page stays
 * within its range.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls/UIPageControl.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

TEST(UIPageControlTest, TapsStepThePageWithinTheRange) {
    UIDriver driver;
    auto pages = std::make_shared<UIPageControl>(CGRect{{50, 100}, {82, 10}});
    pages->setNumberOfPages(2);
    auto owner = std::make_shared<int>(0);
    int changes = 0;
    pages->addTarget(owner, [&](UIControl&) { ++changes; }, UIControlEventValueChanged);
    driver.show(pages);

    // The control spans x 50 to 132 with its middle at 91, so 120 steps forward and 55 steps back.
    driver.tapAt({120, 105});
    driver.tapAt({120, 105});
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(changes, 1) << "no change past the last page";
    driver.tapAt({55, 105});
    EXPECT_EQ(pages->currentPage(), 0);
    // With two pages, 7 becomes 1, and a change by the program sends no event.
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(changes, 2);
}
