/*
 * Checks which taps a recogniser accepts: where the touch lands, how far it may wander, and how
 * soon a second tap must follow. All recognisers here count into the fixture's taps, so a test
 * reads its result from one number. The first test depends on view order, as the touched view
 * decides which recognisers see the touch.
 */
#include <gtest/gtest.h>

#include "platform/ui/UIImageView.h"
#include "platform/ui/gestures/UITapGestureRecognizer.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

class UITapGestureRecognizerTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    int taps = 0;

    std::shared_ptr<UITapGestureRecognizer> tapRecognizer() {
        return std::make_shared<UITapGestureRecognizer>(owner, [this](UIGestureRecognizer&) { ++taps; });
    }
};

TEST_F(UITapGestureRecognizerTest, BackdropClosesButThePanelOverItDoesNot) {
    // A transparent backdrop with a one-tap recogniser and, beside it in the
    // same parent, a panel that takes touches and does nothing with them.
    auto popover = std::make_shared<UIView>(CGRect{{0, 0}, {1024, 768}});
    // The backdrop is a sibling of the panel and not its ancestor, so a touch that lands on the
    // panel does not reach the backdrop's recogniser.
    auto backdrop = std::make_shared<UIView>(popover->bounds());
    backdrop->addGestureRecognizer(tapRecognizer());
    auto panel = std::make_shared<UIImageView>(CGRect{{540, 72}, {188, 199}});
    panel->setUserInteractionEnabled(true);
    popover->addSubview(backdrop);
    popover->addSubview(panel);
    driver.show(popover);

    driver.tap(*panel);
    EXPECT_EQ(taps, 0);
    // This point lies outside the panel, which covers x 540 to 728 and y 72 to 271.
    driver.tapAt({100, 600});
    EXPECT_EQ(taps, 1);
    panel->setUserInteractionEnabled(false);
    driver.tap(*panel);
    EXPECT_EQ(taps, 2) << "an image view closed to touches lets them through";
}

TEST_F(UITapGestureRecognizerTest, TouchThatWandersIsNoTap) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {400, 400}});
    auto recognizer = tapRecognizer();
    view->addGestureRecognizer(recognizer);
    driver.show(view);
    auto touch = driver.touchDown({100, 100});
    // This moves about 7 points, 5 across and 5 down, and still counts as a tap; the 30 points
    // further below do not.
    driver.touchMove(touch, {105, 105});
    driver.touchUp(touch);
    EXPECT_EQ(taps, 1) << "a few points of movement are allowed";
    touch = driver.touchDown({100, 100});
    driver.touchMove(touch, {130, 100});
    driver.touchUp(touch);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(recognizer->state(), UIGestureRecognizerState::Failed);
}

TEST_F(UITapGestureRecognizerTest, DoubleTapNeedsTheSecondTapInTime) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {400, 400}});
    auto recognizer = tapRecognizer();
    recognizer->setNumberOfTapsRequired(2);
    view->addGestureRecognizer(recognizer);
    driver.show(view);
    // The two taps together fire the action once.
    driver.doubleTap(*view);
    EXPECT_EQ(taps, 1);
    driver.tap(*view);
    // After half a second the first tap has lapsed, so the next one counts as the first of a new
    // pair and leaves the recogniser waiting.
    driver.advance(0.5);
    driver.tap(*view);
    EXPECT_EQ(taps, 1) << "too slow: two single taps";
    EXPECT_EQ(recognizer->state(), UIGestureRecognizerState::Possible) << "waiting for a second tap again";
}
