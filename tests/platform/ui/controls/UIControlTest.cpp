/*
 * Sends touches to a button through the driver and checks which control events come out, when the
 * highlight is on, and which targets hear of it. Targets are shared Screen objects, while the
 * actions write to them through raw pointers, so a target's lifetime matters as much as its
 * registration. Hit testing decides who gets a touch: disabled and hidden buttons are passed over
 * in favour of what lies behind. The last test adds a tap recogniser on an ancestor, which has to
 * give way to the button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/gestures/UITapGestureRecognizer.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

// The target object of the actions. It keeps the names of events in the order they arrive and, for
// the simpler tests, a count of presses.
struct Screen {
    std::vector<std::string> events;
    int presses = 0;
};

// Records every event of the control by name.
void recordEvents(UIControl& control, const std::shared_ptr<Screen>& screen) {
    const std::pair<UIControlEvents, const char*> names[] = {
        {UIControlEventTouchDown, "down"},           {UIControlEventTouchDownRepeat, "repeat"},
        {UIControlEventTouchDragInside, "inside"},   {UIControlEventTouchDragOutside, "outside"},
        {UIControlEventTouchDragEnter, "enter"},     {UIControlEventTouchDragExit, "exit"},
        {UIControlEventTouchUpInside, "upInside"},   {UIControlEventTouchUpOutside, "upOutside"},
        {UIControlEventTouchCancel, "cancel"},
    };
    // An action is handed the control but not the event, so each event gets an action of its own
    // that already knows its name.
    for (const auto& [event, name] : names) {
        // Capturing the shared pointer would let the action keep its own target alive, so the
        // lambda takes a raw pointer and the target is passed separately.
        control.addTarget(
            screen, [target = screen.get(), name = std::string(name)](UIControl&) { target->events.push_back(name); },
            event);
    }
}

}  // namespace

// Every test starts with the button titled Login and already on the screen.
class UIControlTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<UIButton> button = std::make_shared<UIButton>(CGRect{{100, 100}, {100, 40}});
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();

    void SetUp() override {
        button->setTitle("Login");
        driver.show(button);
    }
};

TEST_F(UIControlTest, TouchSequencesSendTheirEvents) {
    // The button spans x 100..200, y 100..140 on the screen.
    const CGPoint inside{150, 120}, alsoInside{160, 125}, outside{300, 300};
    struct Case {
        const char* name;
        std::vector<CGPoint> moves;
        std::vector<std::string> expected;
    };
    // The move that crosses the edge sends exit or enter in place of outside or inside. Two moves
    // outside therefore give exit and then outside, and one move back gives enter without inside.
    const Case cases[] = {
        {"tap", {}, {"down", "upInside"}},
        {"move within", {alsoInside}, {"down", "inside", "upInside"}},
        {"drag out, up outside", {outside, outside}, {"down", "exit", "outside", "upOutside"}},
        {"out and back in", {outside, inside}, {"down", "exit", "enter", "upInside"}},
    };
    recordEvents(*button, screen);
    for (const Case& c : cases) {
        // The recorders are added once and write to the same list for all cases, so it is emptied
        // before each touch.
        screen->events.clear();
        auto touch = driver.touchDown(inside);
        EXPECT_TRUE(button->isHighlighted()) << c.name;
        for (CGPoint move : c.moves) driver.touchMove(touch, move);
        driver.touchUp(touch);
        EXPECT_EQ(screen->events, c.expected) << c.name;
        EXPECT_FALSE(button->isHighlighted()) << c.name;
    }
}

TEST_F(UIControlTest, HighlightFollowsTheFingerAndCancelClearsIt) {
    recordEvents(*button, screen);
    auto touch = driver.touchDown({150, 120});
    // Leaving the button clears the highlight while the finger is still down, and coming back
    // restores it, so the highlight tracks the position and not just the touch.
    driver.touchMove(touch, {300, 300});
    EXPECT_FALSE(button->isHighlighted());
    driver.touchMove(touch, {150, 120});
    EXPECT_TRUE(button->isHighlighted());
    // Cancelling ends the touch without a lift. The drags have already left events in the list, so
    // only the last one is compared.
    UIApplication::sharedApplication().cancelTouch(touch);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(screen->events.back(), "cancel");
}

TEST_F(UIControlTest, TapSendsTheActionWithItsSender) {
    std::string senderTitle;
    // No event is named here, and the action runs on a touch up inside.
    button->addTarget(screen, [&, target = screen.get()](UIControl& sender) {
        ++target->presses;
        senderTitle = static_cast<UIButton&>(sender).currentTitle();
    });
    // The driver returns the view that received the touch, which shows that the button itself was
    // hit.
    EXPECT_EQ(driver.tap(*button), button);
    EXPECT_EQ(screen->presses, 1);
    EXPECT_EQ(senderTitle, "Login");
}

TEST_F(UIControlTest, TapOfADisabledOrUnreachableControlSendsNothing) {
    // This larger button lies behind the first and covers the same point, so a touch the front
    // button refuses has somewhere to land and can be told apart from one that is lost.
    auto behind = std::make_shared<UIButton>(CGRect{{0, 0}, {400, 400}});
    driver.keyWindow()->insertSubviewAtIndex(behind, 0);
    button->addTarget(screen, [target = screen.get()](UIControl&) { ++target->presses; });

    button->setEnabled(false);
    EXPECT_EQ(driver.tap(*button), behind) << "a disabled control lets the touch through";
    button->setEnabled(true);
    button->setHidden(true);
    EXPECT_THROW(driver.tap(*button), std::logic_error) << "a hidden view is not on the screen";
    // Tapping the hidden view throws, but a tap at its old position still works and reaches the
    // button behind.
    EXPECT_EQ(driver.tapAt({150, 120}), behind);
    EXPECT_EQ(screen->presses, 0);
    // The button is still hidden here. Sending actions directly skips hit testing, so the count
    // goes from 0 to 1.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(screen->presses, 1) << "the program sends actions regardless";
}

TEST_F(UIControlTest, ActionOfAGoneTargetIsSkippedAndRemovedTargetsStayQuiet) {
    auto gone = std::make_shared<Screen>();
    auto removed = std::make_shared<Screen>();
    button->addTarget(gone, [target = gone.get()](UIControl&) { ++target->presses; });
    button->addTarget(removed, [target = removed.get()](UIControl&) { ++target->presses; });
    button->addTarget(screen, [target = screen.get()](UIControl&) { ++target->presses; });
    // The action for this target holds a raw pointer that now dangles, so the control must skip
    // it; running it would write to freed memory.
    gone.reset();
    // Removal goes by the target's address and the event. The object itself stays alive, so its
    // count can be read afterwards.
    button->removeTarget(removed.get(), UIControlEventTouchUpInside);
    driver.tap(*button);
    EXPECT_EQ(screen->presses, 1);
    EXPECT_EQ(removed->presses, 0);
    EXPECT_EQ(button->allControlEvents(), UIControlEventTouchUpInside);
}

TEST_F(UIControlTest, SingleTapRecognizerOfAnAncestorLeavesTheTapToTheControl) {
    auto backdrop = std::make_shared<UIView>(CGRect{{0, 0}, {1024, 768}});
    driver.show(backdrop);
    // This moves the button from where SetUp put it. The backdrop starts at (0, 0), so the button
    // keeps its place on the screen.
    backdrop->addSubview(button);
    int backdropTaps = 0;
    auto recognizer = std::make_shared<UITapGestureRecognizer>(
        screen, [&](UIGestureRecognizer&) { ++backdropTaps; });
    backdrop->addGestureRecognizer(recognizer);
    button->addTarget(screen, [target = screen.get()](UIControl&) { ++target->presses; });

    driver.tap(*button);
    EXPECT_EQ(screen->presses, 1);
    EXPECT_EQ(backdropTaps, 0);
    // This point lies on the backdrop but outside the button, which proves that the recogniser
    // works and had merely left the earlier tap alone.
    driver.tapAt({600, 600});
    EXPECT_EQ(backdropTaps, 1);
}
