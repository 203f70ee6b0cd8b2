/*
 * Checks when a control runs the actions registered on it. A tap stands for the user, so it needs
 * an enabled control that is not hidden by a parent, while sendActions skips those conditions.
 * Actions are tied to a target, and one whose target is gone is passed over.
 */
#include <gtest/gtest.h>

#include "platform/ui/UIButton.h"

using namespace velora::platform::ui;

namespace {

struct Screen {
    int presses = 0;
};

}  // namespace

TEST(UIControlTest, TapSendsTheActionWithItsSender) {
    auto button = std::make_shared<UIButton>();
    button->setTitle("Login");
    auto screen = std::make_shared<Screen>();
    std::string senderTitle;
    // Captures a plain pointer to the target; a shared one would keep the target alive for as long
    // as the button held the action.
    button->addTarget(screen, [&, target = screen.get()](UIControl& sender) {
        ++target->presses;
        senderTitle = static_cast<UIButton&>(sender).title();
    });
    button->tap();
    EXPECT_EQ(screen->presses, 1);
    EXPECT_EQ(senderTitle, "Login");
}

TEST(UIControlTest, TapOfADisabledOrUnreachableControlSendsNothing) {
    auto container = std::make_shared<UIView>();
    auto button = std::make_shared<UIButton>();
    container->addSubview(button);
    auto screen = std::make_shared<Screen>();
    button->addTarget(screen, [target = screen.get()](UIControl&) { ++target->presses; });

    button->setEnabled(false);
    button->tap();
    button->setEnabled(true);
    // Hiding the parent is enough: the button itself is enabled and not hidden, yet cannot be
    // tapped.
    container->setHidden(true);
    button->tap();
    EXPECT_EQ(screen->presses, 0);
    button->sendActions();
    EXPECT_EQ(screen->presses, 1) << "the program sends actions regardless";
}

TEST(UIControlTest, ActionOfAGoneTargetIsSkipped) {
    auto button = std::make_shared<UIButton>();
    auto gone = std::make_shared<Screen>();
    auto kept = std::make_shared<Screen>();
    button->addTarget(gone, [target = gone.get()](UIControl&) { ++target->presses; });
    button->addTarget(kept, [target = kept.get()](UIControl&) { ++target->presses; });
    // Drops the test's own reference. The first action's pointer must not be used once its Screen
    // is destroyed, and skipping that action must not stop the second.
    gone.reset();
    button->tap();
    EXPECT_EQ(kept->presses, 1);
}
