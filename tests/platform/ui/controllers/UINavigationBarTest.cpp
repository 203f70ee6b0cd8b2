/*
 * Puts one item with a Cancel button into a navigation bar, then gives it a prompt and takes the
 * prompt away again, checking the bar's size and layout at each stage. Sizes are asked for with
 * sizeThatFits, but the bar's own frame changes through sizeToFit, which runs before the frames
 * are read.
 */
#include "platform/ui/controllers/UINavigationBar.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

// A prompt takes a strip above the buttons and title, and the bar grows to
// fit it; without one the bar is as before.
TEST(UINavigationBarTest, PromptStandsAboveTheItemsAndTheBarFitsIt) {
    UIDriver driver;
    auto bar = std::make_shared<UINavigationBar>(CGRect{{0, 0}, {540, 44}});
    auto item = std::make_shared<UINavigationItem>("host.test");
    item->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel, std::weak_ptr<void>(),
                                                                 [](UIBarButtonItem&) {}));
    bar->pushNavigationItem(item);
    driver.show(bar);
    EXPECT_EQ(bar->sizeThatFits({}), (CGSize{540, UINavigationBar::kHeight}));
    EXPECT_FALSE(bar->promptLabel());

    item->setPrompt("Login to this secure server.");
    // The prompt's strip adds 30 to the usual 44, which gives 74.
    EXPECT_EQ(bar->sizeThatFits({}), (CGSize{540, 74}));
    bar->sizeToFit();
    bar->layoutIfNeeded();
    ASSERT_TRUE(bar->promptLabel());
    EXPECT_EQ(bar->promptLabel()->text(), "Login to this secure server.");
    EXPECT_EQ(bar->promptLabel()->frame().origin.y, 0);
    EXPECT_EQ(bar->promptLabel()->frame().size.height, UINavigationBar::kPromptHeight);
    // The label's own x and width are fed back in, so just its y of 30 and height of 44 are
    // tested.
    EXPECT_EQ(bar->titleLabel()->frame(), (CGRect{{bar->titleLabel()->frame().origin.x, 30}, {bar->titleLabel()->frame().size.width, 44}}));
    const CGRect cancel = item->leftBarButtonItem()->view()->frame();
    // The button's centre lies in the middle of the lower 44 points: 30 + 22 = 52.
    EXPECT_EQ(cancel.origin.y + cancel.size.height / 2, 30 + 22);
    EXPECT_EQ(driver.layoutFindings(), "");

    item->setPrompt("");
    bar->sizeToFit();
    EXPECT_EQ(bar->frame().size.height, UINavigationBar::kHeight);
    EXPECT_FALSE(bar->promptLabel());
}
