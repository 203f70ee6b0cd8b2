/*
 * Checks that a switch flips and reports only when the user taps it, and that its change event
 * comes before the touch up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

TEST(UISwitchTest, TapFlipsAndSendsValueChangedBeforeTouchUpInsideWhileTheProgramStaysQuiet) {
    UIDriver driver;
    auto toggle = std::make_shared<UISwitch>(CGRect{{20, 20}, {200, 200}});
    // The size asked for, 200 by 200, is ignored in favour of the switch's fixed size.
    EXPECT_EQ(toggle->frame().size, UISwitch::kSize);
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> events;
    toggle->addTarget(owner, [&](UIControl& sender) {
        events.push_back(std::string("changed to ") + (static_cast<UISwitch&>(sender).isOn() ? "on" : "off"));
    }, UIControlEventValueChanged);
    toggle->addTarget(owner, [&](UIControl&) { events.push_back("up inside"); });
    driver.show(toggle);

    driver.toggleSwitch(*toggle);
    // The program turns it off without an event, so the next tap turns it on again and both taps
    // record "changed to on".
    toggle->setOn(false, true);
    driver.toggleSwitch(*toggle);
    EXPECT_EQ(events, (std::vector<std::string>{"changed to on", "up inside", "changed to on", "up inside"}));
    auto touch = driver.touchDown(driver.screenCenterOf(*toggle));
    // The touch starts on the switch but leaves it before the lift, so the state stays on from the
    // second tap.
    driver.touchMove(touch, {600, 600});
    driver.touchUp(touch);
    EXPECT_TRUE(toggle->isOn()) << "a touch lifted outside does not flip it";
}
