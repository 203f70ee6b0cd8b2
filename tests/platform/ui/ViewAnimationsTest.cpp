/*
 * Checks view animations on a clock that the tests move forward themselves. A change made inside
 * an animation block reaches the view's own value at once, while the shared animation store works
 * out the value that shows from the time passed, the delay and the curve. Completion callbacks
 * come on a later turn, so a test has to advance or settle the driver before it looks at the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UIView.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

class ViewAnimationsTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<UIView> view = std::make_shared<UIView>(CGRect{{0, 0}, {100, 100}});
    std::vector<std::string> log;

    double elapsed() const { return toSeconds(Clock::current().now().time_since_epoch() - start_); }

private:
    // Members are initialised in the order they are declared, so this reads the clock after the
    // driver has been built. Moved above the driver, it could read a different clock from the one
    // elapsed() asks.
    Duration start_ = Clock::current().now().time_since_epoch();
};

TEST_F(ViewAnimationsTest, ChainedStepsCompleteInOrderOnTheClockWithTheModelAlreadyAtTheEnd) {
    // A bounce: grow for 0.2 s, shrink for 0.15 s, settle for 0.15 s, each
    // step started by the end of the one before.
    auto owner = std::make_shared<int>(0);
    // The owner has to live until the last step ends, because callbacks are skipped once their
    // delegate is gone. The nested callbacks capture by reference, which holds as the clock is
    // advanced inside this same test body.
    auto step = [&](const char* name, double duration, CGFloat scale, UIView::AnimationDidStop next) {
        UIView::beginAnimations(name);
        UIView::setAnimationDuration(duration);
        UIView::setAnimationDelegate(owner);
        UIView::setAnimationDidStopSelector(std::move(next));
        view->setTransform(CGAffineTransform::makeScale(scale, scale));
        UIView::commitAnimations();
        EXPECT_EQ(view->transform().a, scale) << "the value applies at once";
    };
    auto stopped = [&](const std::string& id, bool finished) {
        // std::to_string writes six decimals and the first four characters are kept, so 0.350000
        // is logged as 0.35. Digits are cut off, not rounded.
        log.push_back(id + (finished ? " finished" : " cut short") + " at " + std::to_string(elapsed()).substr(0, 4));
    };
    step("grow", 0.2, 1.1, [&](const std::string& id, bool finished, void*) {
        stopped(id, finished);
        step("shrink", 0.15, 0.9, [&](const std::string& id, bool finished, void*) {
            stopped(id, finished);
            step("settle", 0.15, 1.0, [&](const std::string& id, bool finished, void*) { stopped(id, finished); });
        });
    });
    driver.advance(0.19);
    EXPECT_TRUE(log.empty());
    // One advance covers all three ends, yet each is logged at its own time: 0.2, then 0.2 + 0.15
    // = 0.35, then 0.5. A clock that jumped straight to 1.19 would log that time instead.
    driver.advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"grow finished at 0.20", "shrink finished at 0.35",
                                             "settle finished at 0.50"}));
}

TEST_F(ViewAnimationsTest, NamedAnimationIsRecordedWithItsSettingsAndViews) {
    UIView::beginAnimations("Curl");
    UIView::setAnimationCurve(UIViewAnimationCurve::EaseInOut);
    UIView::setAnimationDuration(0.25);
    view->setCenter({512, 280});
    view->setCenter({512, 281});
    UIView::commitAnimations();
    const auto& history = ViewAnimations::shared().history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.back().animationID, "Curl");
    EXPECT_EQ(history.back().duration, 0.25);
    EXPECT_EQ(history.back().curve, UIViewAnimationCurve::EaseInOut);
    // The centre was set twice within the block, but a view is listed once per animation.
    ASSERT_EQ(history.back().views.size(), 1u);
    EXPECT_EQ(history.back().views.front().lock(), view);
}

TEST_F(ViewAnimationsTest, LaterAnimationOfTheSamePropertyCutsTheEarlierOneShort) {
    UIView::animateWithDuration(1.0, [&] { view->setAlpha(0.02); },
                                [&](bool finished) { log.push_back(finished ? "fade finished" : "fade cut"); });
    UIView::animateWithDuration(1.0, [&] { view->setCenter({10, 10}); },
                                [&](bool finished) { log.push_back(finished ? "move finished" : "move cut"); });
    driver.advance(0.1);
    // Only the alpha is taken over, so the fade is cut while the move carries on. The new
    // animation ends at 0.1 + 0.3 = 0.4 s and the move at 1.0 s, which gives the order expected at
    // the end.
    UIView::animateWithDuration(0.3, [&] { view->setAlpha(1); },
                                [&](bool finished) { log.push_back(finished ? "show finished" : "show cut"); });
    driver.settle();
    EXPECT_EQ(log, (std::vector<std::string>{"fade cut"})) << "at once, not at its end";
    driver.advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"fade cut", "show finished", "move finished"}));
    EXPECT_EQ(view->alpha(), 1);
}

TEST_F(ViewAnimationsTest, AnimationThatChangesNothingStopsOnTheNextTurn) {
    UIView::animateWithDuration(5.0, [] {}, [&](bool finished) { log.push_back(finished ? "done" : "cut"); });
    EXPECT_TRUE(log.empty()) << "never inside the call";
    driver.settle();
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
}

TEST_F(ViewAnimationsTest, DelayComesFirstAndNestedAnimationsRunOnTheirOwn) {
    UIView::animateWithDuration(0.1, 0.2, UIViewAnimationOptionCurveLinear, [&] {
        view->setAlpha(0.5);
        // The inner animation does not inherit the outer delay: it ends at 0.2 s, the outer one at
        // 0.2 + 0.1 = 0.3 s. The two advances stop at 0.25 s and 0.31 s, on either side of the
        // outer end.
        UIView::animateWithDuration(0.2, [&] { view->setCenter({1, 1}); }, [&](bool) { log.push_back("inner"); });
    }, [&](bool) { log.push_back("outer"); });
    EXPECT_EQ(ViewAnimations::shared().history().back().curve, UIViewAnimationCurve::Linear) << "committed last";
    driver.advance(0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
    driver.advance(0.06);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(ViewAnimationsTest, CallbacksOfAGoneDelegateAreSkipped) {
    auto owner = std::make_shared<int>(0);
    bool started = false, stopped = false;
    UIView::beginAnimations("hud");
    UIView::setAnimationDelegate(owner);
    UIView::setAnimationWillStartSelector([&](const std::string&, void*) { started = true; });
    UIView::setAnimationDidStopSelector([&](const std::string&, bool, void*) { stopped = true; });
    view->setAlpha(0);
    UIView::commitAnimations();
    // The last strong reference goes before the loop has turned, so even the start callback is
    // dropped. The animation itself still ends and leaves the running count.
    owner.reset();
    driver.advance(0.5);
    EXPECT_FALSE(started);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(ViewAnimations::shared().runningCount(), 0u);
}

TEST_F(ViewAnimationsTest, WhatShowsMovesAlongTheCurveWhileTheValueIsAlreadyAtTheEnd) {
    // A toolbar sliding in from the left over a second, linearly; then
    // fading out with the default curve, symmetric about its middle.
    view->setFrame({{-200, 100}, {200, 44}});
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear, [&] { view->setFrame({{0, 100}, {200, 44}}); });
    // The presentation gives a centre and bounds, so the left edge is worked out: at the start the
    // centre is -100 and half the width 100, giving -200.
    const auto shownX = [&] {
        const ViewPresentation shown = ViewAnimations::shared().presentation(*view);
        return shown.center.x - shown.bounds.size.width / 2;
    };
    EXPECT_EQ(view->frame().origin.x, 0);
    EXPECT_DOUBLE_EQ(shownX(), -200);
    driver.advance(0.25);
    EXPECT_NEAR(shownX(), -150, 1e-6) << "a quarter of the way";
    driver.advance(0.25);
    EXPECT_NEAR(shownX(), -100, 1e-6) << "half way";
    EXPECT_TRUE(ViewAnimations::shared().isMoving());
    driver.advance(0.5);
    EXPECT_DOUBLE_EQ(shownX(), 0);
    EXPECT_FALSE(ViewAnimations::shared().isMoving());

    UIView::animateWithDuration(0.4, [&] { view->setAlpha(0); });
    driver.advance(0.1);
    // The three samples fall at 0.1, 0.2 and 0.3 s of 0.4 s. On a symmetric curve the part gone
    // after one quarter equals the part left after three quarters, hence 1 - quarter in the last
    // check.
    const CGFloat quarter = ViewAnimations::shared().presentation(*view).alpha;
    EXPECT_GT(quarter, 0.75) << "easing in: less than a quarter gone after a quarter of the time";
    driver.advance(0.1);
    EXPECT_NEAR(ViewAnimations::shared().presentation(*view).alpha, 0.5, 1e-6);
    driver.advance(0.1);
    EXPECT_NEAR(ViewAnimations::shared().presentation(*view).alpha, 1 - quarter, 1e-6);
}

TEST_F(ViewAnimationsTest, ATakeOverStartsFromWhatShowsAndAPlainChangeShowsAtOnce) {
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear, [&] { view->setCenter({150, 50}); });
    driver.advance(0.5);
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear, [&] { view->setCenter({50, 50}); });
    // The view began at centre 50 and was half way to 150, so 100 shows. The second animation runs
    // from there back to 50 and passes 75 at its middle.
    EXPECT_NEAR(ViewAnimations::shared().presentation(*view).center.x, 100, 1e-6) << "no jump back";
    driver.advance(0.5);
    EXPECT_NEAR(ViewAnimations::shared().presentation(*view).center.x, 75, 1e-6);
    // Set outside a block while the second animation is still under way, the new centre replaces
    // what it was showing.
    view->setCenter({300, 50});
    EXPECT_EQ(ViewAnimations::shared().presentation(*view).center.x, 300);
}

TEST_F(ViewAnimationsTest, TheDelayShowsTheValueBeforeAndTransformsMoveToo) {
    UIView::animateWithDuration(0.2, 0.3, UIViewAnimationOptionCurveLinear,
                                [&] { view->setTransform(CGAffineTransform::makeScale(2, 2)); });
    driver.advance(0.2);
    EXPECT_TRUE(ViewAnimations::shared().presentation(*view).transform.isIdentity());
    // At 0.4 s the 0.3 s delay is over and 0.1 of the 0.2 s has run: half way from scale 1 to 2.
    driver.advance(0.2);
    EXPECT_NEAR(ViewAnimations::shared().presentation(*view).transform.a, 1.5, 1e-6);
}
