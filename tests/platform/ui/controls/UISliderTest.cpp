/*
 * Drags a slider's thumb through the driver and checks when value changes and releases are
 * reported. The fixture records the value at both events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/UISlider.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

class UISliderTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<UISlider> slider = std::make_shared<UISlider>(CGRect{{100, 300}, {423, 23}});
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::vector<float> changes;
    std::vector<float> releases;

    void SetUp() override {
        slider->setMinimumValue(0);
        slider->setMaximumValue(100);
        slider->addTarget(owner, [this](UIControl&) { changes.push_back(slider->value()); },
                          UIControlEventValueChanged);
        // With no event named, this action runs when the finger lifts.
        slider->addTarget(owner, [this](UIControl&) { releases.push_back(slider->value()); });
        driver.show(slider);
    }
};

TEST_F(UISliderTest, DraggingTheThumbMovesTheValueAndReleaseReportsWhereItStopped) {
    driver.dragSlider(*slider, 40);
    EXPECT_NEAR(slider->value(), 40, 1e-4);
    EXPECT_EQ(changes.size(), 2u) << "continuous: each move";
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_NEAR(releases.front(), 40, 1e-4) << "seek on release";

    slider->setContinuous(false);
    changes.clear();
    // The same kind of drag now reports one change in place of two.
    driver.dragSlider(*slider, 100);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_NEAR(slider->value(), 100, 1e-4);
}

TEST_F(UISliderTest, TouchBesideTheThumbAndProgramChangesMoveNothing) {
    slider->setValue(150);
    EXPECT_EQ(slider->value(), 100) << "kept within the range";
    // Setting the value from the program, even when it is cut to the range, sends no change event.
    slider->setValue(10);
    EXPECT_TRUE(changes.empty());
    // At value 10 the thumb is near the left end, while the drag starts at the slider's middle, x
    // 100 + 423 / 2 = 311.5.
    driver.drag(*slider, {500, 311});  // from the middle of the track, far from the thumb
    EXPECT_EQ(slider->value(), 10);
}
