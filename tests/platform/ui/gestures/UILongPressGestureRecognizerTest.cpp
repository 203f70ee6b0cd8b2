/*
 * Checks the long press through its states: it begins once the finger has been held long enough,
 * follows moves, and ends, fails or is cancelled. The driver supplies both the touches and the
 * passing of time, so the tests need no real waiting. Actions are recorded as the recogniser's
 * state at the moment of the call, and that list is what most tests compare. The later tests place
 * the press beside a button's own events, on an ancestor view, and on a recogniser switched off in
 * the middle of a press.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/gestures/UILongPressGestureRecognizer.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

using State = UIGestureRecognizerState;

class UILongPressGestureRecognizerTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<UIView> tile = std::make_shared<UIView>(CGRect{{100, 100}, {150, 150}});
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::vector<State> actions;

    // Makes a recogniser that appends its state to actions whenever it fires. Failing does not
    // fire, so a failed press shows in state() and not in the list.
    std::shared_ptr<UILongPressGestureRecognizer> pressOf(double minimum) {
        auto recognizer = std::make_shared<UILongPressGestureRecognizer>(
            owner, [this](UIGestureRecognizer& recognizer) { actions.push_back(recognizer.state()); });
        recognizer->setMinimumPressDuration(minimum);
        return recognizer;
    }
};

TEST_F(UILongPressGestureRecognizerTest, HeldBeginsAtTheDurationFollowsTheFingerAndEndsOnLift) {
    auto press = pressOf(1.0);
    tile->addGestureRecognizer(press);
    driver.show(tile);

    auto touch = driver.touchDown({150, 150});
    // Time stands at 0.99 s here and at 1.01 s after the next step, on either side of the 1.0 s
    // minimum.
    driver.advance(0.99);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(press->state(), State::Possible);
    driver.advance(0.02);
    EXPECT_EQ(actions, (std::vector<State>{State::Began}));
    driver.touchMove(touch, {180, 200});
    // The tile's origin is (100, 100), so the finger at (180, 200) on the screen is at (80, 100)
    // in the tile.
    const CGPoint where = press->locationInView(tile.get());
    EXPECT_EQ(where.x, 80);
    EXPECT_EQ(where.y, 100);
    driver.touchUp(touch);
    EXPECT_EQ(actions, (std::vector<State>{State::Began, State::Changed, State::Ended}));
    EXPECT_EQ(press->state(), State::Ended) << "readable after the lift";
}

TEST_F(UILongPressGestureRecognizerTest, ReleasedEarlyOrMovedAwayFailsWithoutAction) {
    auto press = pressOf(1.0);
    tile->addGestureRecognizer(press);
    driver.show(tile);

    driver.longPress(*tile, 0.5);
    EXPECT_EQ(press->state(), State::Failed);
    auto touch = driver.touchDown({150, 150});
    EXPECT_EQ(press->state(), State::Possible) << "a new touch starts a new gesture";
    // A move of 20 points before the minimum time ends the gesture, so holding on for 1.5 s
    // afterwards cannot start it.
    driver.touchMove(touch, {170, 150});
    driver.advance(1.5);
    driver.touchUp(touch);
    EXPECT_EQ(press->state(), State::Failed);
    EXPECT_TRUE(actions.empty());
}

TEST_F(UILongPressGestureRecognizerTest, ShortestPressFollowsEvenATap) {
    // A press tile that shades on begin and acts on end, with 0.001 s.
    auto press = pressOf(0.001);
    tile->addGestureRecognizer(press);
    driver.show(tile);
    // Even the driver's plain tap lasts long enough for a minimum of 0.001 s, so it gives a full
    // begin and end.
    driver.tap(*tile);
    EXPECT_EQ(actions, (std::vector<State>{State::Began, State::Ended}));
}

TEST_F(UILongPressGestureRecognizerTest, RecognisedPressTakesTheTouchFromAButton) {
    auto thumbnail = std::make_shared<UIButton>(CGRect{{100, 100}, {150, 150}});
    std::vector<std::string> events;
    thumbnail->addTarget(owner, [&](UIControl&) { events.push_back("up inside"); });
    thumbnail->addTarget(owner, [&](UIControl&) { events.push_back("cancel"); }, UIControlEventTouchCancel);
    // The recogniser sits on the button itself, so both follow the same touch until the press is
    // recognised.
    thumbnail->addGestureRecognizer(pressOf(1.0));
    driver.show(thumbnail);

    driver.tap(*thumbnail);
    EXPECT_EQ(events, (std::vector<std::string>{"up inside"})) << "a short touch stays a tap";
    // Once the press begins, the button gets a cancel and then no up inside, so one hold does not
    // also count as a tap.
    driver.longPress(*thumbnail, 1.2);
    EXPECT_EQ(events, (std::vector<std::string>{"up inside", "cancel"}));
    EXPECT_EQ(actions, (std::vector<State>{State::Began, State::Ended}));
}

TEST_F(UILongPressGestureRecognizerTest, PressOnAnAncestorSeesTouchesOfItsDescendants) {
    auto workArea = std::make_shared<UIView>(CGRect{{0, 80}, {817, 579}});
    auto press = pressOf(0.2);
    workArea->addGestureRecognizer(press);
    // The tile's frame now counts from the work area's origin (0, 80), which puts it at (100, 180)
    // on the screen.
    workArea->addSubview(tile);
    driver.show(workArea);
    driver.longPress(*tile, 0.3);
    EXPECT_EQ(actions, (std::vector<State>{State::Began, State::Ended}));
}

TEST_F(UILongPressGestureRecognizerTest, DisabledRecognizerHearsNothing) {
    auto press = pressOf(0.2);
    tile->addGestureRecognizer(press);
    driver.show(tile);
    auto touch = driver.touchDown({150, 150});
    driver.advance(0.3);
    // The press has begun after 0.3 s, so switching the recogniser off cancels it at once. The
    // lift and the later long press add nothing, and the list stays at two.
    press->setEnabled(false);
    driver.touchUp(touch);
    EXPECT_EQ(actions, (std::vector<State>{State::Began, State::Cancelled}));
    driver.longPress(*tile, 0.3);
    EXPECT_EQ(actions.size(), 2u);
}
