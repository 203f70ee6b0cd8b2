/*
 * Checks where the upload picker's popover opens and which dismissals reach the delegate. hold
 * wraps a content controller and a delegate in a popover, and presentFrom then shows it over the
 * list. After dismiss the popover is hidden but still held, while close also lets go of it.
 */
#include "Classes/filemanager/folderlist/UploadPickerPopover.h"

#include <gtest/gtest.h>

#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

class CountingPopoverDelegate : public UIPopoverControllerDelegate {
public:
    int dismissals = 0;
    void popoverControllerDidDismissPopover(UIPopoverController&) override { ++dismissals; }
};

class UploadPickerPopoverTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;
    std::shared_ptr<UIView> list = std::make_shared<UIView>(CGRect{{0, 0}, {818, 768}});
    std::shared_ptr<CountingPopoverDelegate> delegate = std::make_shared<CountingPopoverDelegate>();
    UploadPickerPopover popover;

    void SetUp() override { driver.show(list); }
    void holdAndPresent() {
        popover.hold(std::make_shared<UIViewController>(), delegate);
        popover.presentFrom(*list);
        driver.settle();
    }
};

TEST_F(UploadPickerPopoverTest, ItOpensUnderTheAddButtonPointingUpAtIt) {
    holdAndPresent();
    const auto& shown = popover.popover();
    EXPECT_EQ(shown->popoverArrowDirection(), UIPopoverArrowDirectionUp);
    const auto box = shown->popoverView();
    ASSERT_NE(box, nullptr);
    // The popover is placed in another view, so its frame is converted to the list's coordinates
    // before it is compared with the button's.
    const CGRect frame = box->superview()->convertRectToView(box->frame(), list.get());
    EXPECT_NEAR(CGRectGetMinY(frame), 40 + 32 + UIPopoverController::kArrowLength, 0.01) << "below the button";
    // The button starts at x 660 and is 70 wide, so its middle is 695, which the popover has to
    // span.
    const CGFloat buttonMiddle = 660 + 70 / 2.0;
    EXPECT_LT(CGRectGetMinX(frame), buttonMiddle);
    EXPECT_GT(CGRectGetMaxX(frame), buttonMiddle);
}

TEST_F(UploadPickerPopoverTest, OnlyThePopoverHeldTellsOfItsDismissal) {
    holdAndPresent();
    const auto first = popover.popover();
    EXPECT_EQ(first->popoverContentSize(), UploadPickerPopover::kSize);
    // Replaces the held popover before the first has been dismissed, so tapping outside the first
    // must leave the count at 0.
    popover.hold(std::make_shared<UIViewController>(), delegate);
    driver.dismissPopoverByTappingOutside(*first);
    EXPECT_FALSE(first->isPopoverVisible());
    EXPECT_EQ(delegate->dismissals, 0) << "the replaced popover";

    popover.presentFrom(*list);
    driver.settle();
    driver.dismissPopoverByTappingOutside(*popover.popover());
    EXPECT_EQ(delegate->dismissals, 1);
}

TEST_F(UploadPickerPopoverTest, DismissKeepsThePopoverAndCloseLetsItGoUntold) {
    holdAndPresent();
    popover.dismiss();
    driver.settle();
    ASSERT_NE(popover.popover(), nullptr);
    EXPECT_FALSE(popover.popover()->isPopoverVisible());

    holdAndPresent();
    // This copy still points to the popover after close empties the holder, so its visibility can
    // be read.
    const auto shown = popover.popover();
    popover.close();
    driver.settle();
    EXPECT_EQ(popover.popover(), nullptr);
    EXPECT_FALSE(shown->isPopoverVisible());
    // Covers both dismiss and close: neither is reported as a dismissal.
    EXPECT_EQ(delegate->dismissals, 0);
}

}  // namespace
}  // namespace velora::app
