/*
 * Checks a two-position switch that keeps its own size, starts on and shows its state by the
 * thumb's position and picture. The first test separates the stored state from the drawn one; the
 * second sends quick taps and lets time pass, so that the flips are played one after another and
 * reported to a recording delegate.
 */
#include "Classes/uikit/CustomUISwitch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/ResourceBundle.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class FlipRecorder : public CustomUISwitchDelegate {
public:
    // Reads the thumb during the call, which shows that it has already moved when the delegate is
    // told.
    void valueChangedInView(CustomUISwitch& toggle) override {
        states.push_back(toggle.isOn());
        thumbX.push_back(toggle.switchImage()->frame().origin.x);
    }
    std::vector<bool> states;
    std::vector<CGFloat> thumbX;
};

}  // namespace

TEST(CustomUISwitch, TakesItsFixedSizeAndStartsOn) {
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    auto toggle = CustomUISwitch::initWithFrame({{10, 20}, {50, 50}});
    // The origin is kept from the frame passed in, but the size of 50 × 50 gives way to the fixed
    // 290 × 33.
    EXPECT_EQ(toggle->frame(), (CGRect{{10, 20}, {290, 33}}));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->switchImage()->superview(), toggle->backgroundImage());
    EXPECT_EQ(toggle->switchImage()->frame(), (CGRect{{1, -1}, {282, 33}}));
    EXPECT_EQ(toggle->switchImage()->image()->name(), "butCloud.png");

    toggle->setOn(false);
    EXPECT_EQ(toggle->switchImage()->frame().origin.x, 1) << "stored, not drawn";
    toggle->setOn(true, true);
    EXPECT_FALSE(toggle->isOn()) << "the arguments change nothing";
    EXPECT_EQ(toggle->switchImage()->frame().origin.x, CustomUISwitch::kOffX);
    EXPECT_EQ(toggle->switchImage()->image()->name(), "butLocal.png");
}

TEST(CustomUISwitch, ThreeQuickTapsFlipThreeTimesInTurn) {
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    ScreenDriver driver;
    MeantClipping::markWidgets(driver.layoutCheck());
    auto recorder = std::make_shared<FlipRecorder>();
    auto toggle = CustomUISwitch::initWithFrame({{100, 100}, {0, 0}});
    toggle->setDelegate(recorder);
    driver.show(toggle);

    // No time passes between the taps, so they pile up in the hit count while the delegate still
    // waits for its first call.
    for (int i = 0; i < 3; ++i) driver.tap(*toggle);
    EXPECT_FALSE(toggle->isOn()) << "the first tap flips at once";
    EXPECT_EQ(toggle->hitCount(), 3);
    EXPECT_TRUE(recorder->states.empty());

    driver.advance(1);
    // Starting from on, three flips give off, on, off, and the count drains back to zero.
    EXPECT_EQ(recorder->states, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(recorder->thumbX, (std::vector<CGFloat>{141, 0, 141}));
    EXPECT_EQ(toggle->hitCount(), 0);
    EXPECT_EQ(toggle->switchImage()->image()->name(), "butLocal.png");
}
