/*
 * Presents a popover over a split view and checks where its box lands, which touches close it,
 * what its delegate hears and how long it lives. The popover holds a navigation controller with a
 * recording screen; that screen and the delegate write to one shared log, so their calls compare
 * as one sequence. Anchors are given in the coordinates of a view, while the box is checked in
 * those of the window. The split view is in the window before the popover is presented, because an
 * anchor view without a window makes the presentation raise.
 */
#include "platform/ui/controllers/UIPopoverController.h"

#include <gtest/gtest.h>

#include "platform/foundation/Exception.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/ui/RecordingViewController.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::RecordingViewController;

namespace {

using Log = std::vector<std::string>;

class RecordingPopoverDelegate : public UIPopoverControllerDelegate {
public:
    explicit RecordingPopoverDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    // The answer given to the popover when a touch outside asks whether it may close; tests switch
    // it between touches.
    bool allowDismiss = true;

    bool popoverControllerShouldDismissPopover(UIPopoverController&) override {
        log_->push_back("delegate shouldDismiss");
        return allowDismiss;
    }
    void popoverControllerDidDismissPopover(UIPopoverController&) override { log_->push_back("delegate didDismiss"); }

private:
    std::shared_ptr<Log> log_;
};

class UIPopoverControllerTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<RecordingViewController> master = make("master");
    std::shared_ptr<RecordingViewController> home = make("home");
    std::shared_ptr<UISplitViewController> split = std::make_shared<UISplitViewController>();
    std::shared_ptr<RecordingViewController> transfers = make("transfers");
    // Declared after transfers because it wraps that screen while the fixture is being
    // initialised.
    std::shared_ptr<UIPopoverController> popover =
        std::make_shared<UIPopoverController>(std::make_shared<UINavigationController>(transfers));
    std::shared_ptr<RecordingPopoverDelegate> delegate = std::make_shared<RecordingPopoverDelegate>(log);

    UIPopoverControllerTest() {
        split->setViewControllers(
            {std::make_shared<UINavigationController>(master), std::make_shared<UINavigationController>(home)});
        split->setMasterColumnWidth(207);
        driver.keyWindow()->setRootViewController(split);
        popover->setPopoverContentSize({320, 480});
        popover->setDelegate(delegate);
        // Drops what master and home logged as the split view came up.
        log->clear();
    }

    std::shared_ptr<RecordingViewController> make(const std::string& name) {
        return std::make_shared<RecordingViewController>(name, log);
    }
    Log takeLog() { return std::exchange(*log, {}); }
};

TEST_F(UIPopoverControllerTest, PopoverOverASplitViewShowsItsContentBesideTheAnchorAndHidesNothing) {
    popover->presentPopoverFromRect({{207, 300}, {1, 1}}, *master->view(), UIPopoverArrowDirectionLeft, false);

    EXPECT_EQ(takeLog(), (Log{"transfers load", "transfers willAppear", "transfers didAppear"}));
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionLeft);
    // The master's view lies at y 64 of the window (status bar and bar).
    EXPECT_EQ(popover->popoverView()->frame(), (CGRect{{221, 64 + 300.5 - 240}, {320, 480}}));
    // The navigation bar inside the popover takes 44 of the 480 points and leaves 436.
    EXPECT_EQ(transfers->view()->frame(), (CGRect{{0, 44}, {320, 436}}));
    EXPECT_EQ(home->appearance(), UIViewControllerAppearance::Appeared);
}

TEST_F(UIPopoverControllerTest, BoxMovesIntoTheWindowWhenNoPermittedSideFits) {
    // Centred on this anchor the box would start at 64 + 578.5 - 240 = 402.5 and end at 882.5,
    // below the 768 of the screen. It slides up and keeps its size and its side.
    popover->presentPopoverFromRect({{207, 578}, {1, 1}}, *master->view(), UIPopoverArrowDirectionLeft, false);
    EXPECT_EQ(popover->popoverView()->frame(), (CGRect{{221, 768 - UIPopoverController::kScreenMargin - 480}, {320, 480}}))
        << "its frame whole on the screen";

    // Closed without animation, so the same popover can be presented again at once.
    popover->dismissPopoverAnimated(false);
    popover->presentPopoverFromRect({{500, 10}, {20, 20}}, *home->view(), UIPopoverArrowDirectionAny, false);
    // The arrow points up when the box hangs below its anchor; given a free choice with room on
    // that side, that is the one taken.
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionUp) << "below the anchor first";
}

TEST_F(UIPopoverControllerTest, TapOutsideAsksTheDelegateThenClosesAndTellsIt) {
    popover->presentPopoverFromRect({{207, 300}, {1, 1}}, *master->view(), UIPopoverArrowDirectionLeft, false);
    log->clear();

    delegate->allowDismiss = false;
    // A refusal leaves one trace, the question itself: no screen callback and no closing.
    driver.dismissPopoverByTappingOutside(*popover);
    EXPECT_EQ(takeLog(), (Log{"delegate shouldDismiss"}));
    EXPECT_TRUE(popover->isPopoverVisible());

    delegate->allowDismiss = true;
    // This point lies outside the box, which spans 221 to 541 across. Closing begins when the
    // finger goes down, before it is lifted.
    auto touch = driver.touchDown({900, 700});
    EXPECT_EQ(takeLog(), (Log{"delegate shouldDismiss", "transfers willDisappear"}));
    driver.touchUp(touch);
    // Already reported as not visible while the closing animation still has to run; the did
    // callbacks follow once the clock has covered it.
    EXPECT_FALSE(popover->isPopoverVisible());
    driver.advance(UIPopoverController::kAnimationDuration);
    EXPECT_EQ(takeLog(), (Log{"transfers didDisappear", "delegate didDismiss"}));
    EXPECT_EQ(transfers->view()->window(), nullptr);
}

TEST_F(UIPopoverControllerTest, DismissalByTheProgramTellsTheDelegateNothing) {
    popover->presentPopoverFromRect({{207, 300}, {1, 1}}, *master->view(), UIPopoverArrowDirectionLeft, false);
    log->clear();
    popover->dismissPopoverAnimated(false);
    // Neither delegate call appears: the question and the notice belong to closing by touch.
    EXPECT_EQ(takeLog(), (Log{"transfers willDisappear", "transfers didDisappear"}));
}

TEST_F(UIPopoverControllerTest, PassthroughViewsTakeTheirTouchesWhileThePopoverShows) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame({{600, 500}, {100, 50}});
    home->view()->addSubview(button);
    int taps = 0;
    button->addTarget(home, [&](UIControl&) { ++taps; });
    // The button lies well outside the box, so without this entry a tap on it would count as a
    // touch outside.
    popover->setPassthroughViews({button});
    popover->presentPopoverFromRect({{207, 300}, {1, 1}}, *master->view(), UIPopoverArrowDirectionLeft, false);

    driver.tap(*button);
    EXPECT_EQ(taps, 1);
    // The tap reached the button and did not close the popover as well.
    EXPECT_TRUE(popover->isPopoverVisible());
}

TEST_F(UIPopoverControllerTest, PresentingFromAViewWithoutWindowRaises) {
    // A bare view that was never added to a window, so its rectangle has no place on the screen.
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {10, 10}});
    EXPECT_THROW(popover->presentPopoverFromRect({{0, 0}, {1, 1}}, *view, UIPopoverArrowDirectionAny, false),
                 Exception);
}

TEST_F(UIPopoverControllerTest, ShownPopoverOutlivesItsCallersReferenceUntilClosed) {
    std::weak_ptr<UIPopoverController> weak = popover;
    popover->presentPopoverFromRect({{207, 300}, {1, 1}}, *master->view(), UIPopoverArrowDirectionLeft, false);
    // Drops the fixture's strong reference. The weak one then shows whether a visible popover is
    // still held elsewhere.
    popover.reset();
    ASSERT_FALSE(weak.expired());
    // The temporary from lock() keeps the popover alive until the call returns; after that no
    // owner may remain.
    driver.dismissPopoverByTappingOutside(*weak.lock());
    EXPECT_TRUE(weak.expired());
}

TEST_F(UIPopoverControllerTest, PresentedFromABarItemPointsAtItsButton) {
    auto item = std::make_shared<UIBarButtonItem>("上传", UIBarButtonItemStyle::Bordered, home, nullptr);
    home->navigationItem().setRightBarButtonItem(item);
    popover->presentPopoverFromBarButtonItem(*item, UIPopoverArrowDirectionUp, false);
    // Converted to window coordinates, the space the popover's frame is in, so that the two can be
    // compared.
    const CGRect button = item->view()->convertRectToView(item->view()->bounds(), nullptr);
    EXPECT_EQ(popover->popoverView()->frame().origin.y, CGRectGetMaxY(button) + UIPopoverController::kArrowLength);
}

}  // namespace
