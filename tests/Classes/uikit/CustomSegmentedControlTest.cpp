/*
 * Builds segmented controls whose buttons come from a recording delegate, then checks where
 * buttons and dividers land and how touches turn into selection and delegate calls. The recorder
 * plays both delegate roles: it supplies a button for an index and logs touch down and touch up in
 * the order they arrive. Selection is read back from the buttons themselves, so the tests can tell
 * a change of selection from a report to the delegate.
 */
#include "Classes/uikit/CustomSegmentedControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIImageView.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

constexpr CGSize kSegment{100, 40};

class SegmentRecorder : public CustomSegmentedControlDelegate {
public:
    // Buttons are handed over at the origin; the control is expected to move them to their place
    // in the row.
    std::shared_ptr<UIButton> buttonFor(CustomSegmentedControl&, unsigned index) override {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame({{0, 0}, kSegment});
        button->setTitle(std::to_string(index));
        return button;
    }
    void touchDownAtSegmentIndex(unsigned index) override { events.push_back("down " + std::to_string(index)); }
    void touchUpInsideSegmentIndex(unsigned index) override { events.push_back("up " + std::to_string(index)); }
    std::vector<std::string> events;
};

// The width of 2 matters: it is the gap that the expected button positions and the total width are
// worked out from.
UIImageRef divider() {
    return std::make_shared<UIImage>(TestPictures::make(2, 40, [](int, int) { return Rgba{0, 0, 0, 255}; }));
}

std::vector<bool> selection(const CustomSegmentedControl& control) {
    std::vector<bool> selected;
    for (const auto& button : control.buttons()) selected.push_back(button->isSelected());
    return selected;
}

class CustomSegmentedControlTest : public ::testing::Test {
protected:
    ScreenDriver driver;
    std::shared_ptr<SegmentRecorder> recorder = std::make_shared<SegmentRecorder>();
};

}  // namespace

TEST_F(CustomSegmentedControlTest, LaysOutButtonsWithDividersBetween) {
    auto control = CustomSegmentedControl::initWithSegmentCount(3, kSegment, divider(), 12, recorder);
    EXPECT_EQ(control->tag(), 12);
    // Three segments and two dividers: 3 × 100 + 2 × 2 = 304. A button starts at index × 102, its
    // divider 100 further on.
    EXPECT_EQ(control->frame(), (CGRect{{0, 0}, {304, 40}}));
    ASSERT_EQ(control->buttons().size(), 3u);
    std::vector<CGFloat> buttonX, dividerX;
    for (const auto& view : control->subviews()) {
        (std::dynamic_pointer_cast<UIImageView>(view) ? dividerX : buttonX).push_back(view->frame().origin.x);
    }
    EXPECT_EQ(buttonX, (std::vector<CGFloat>{0, 102, 204}));
    EXPECT_EQ(dividerX, (std::vector<CGFloat>{100, 202}));
    EXPECT_EQ(selection(*control), (std::vector<bool>{false, false, false}));

    // With one segment there is nothing to separate, so the divider passed in goes unused and the
    // width stays 100.
    auto single = CustomSegmentedControl::initWithSegmentCount(1, kSegment, divider(), 0, recorder);
    EXPECT_EQ(single->frame().size.width, 100);
    EXPECT_EQ(single->subviews().size(), 1u);
}

TEST_F(CustomSegmentedControlTest, TouchesSelectAndReportTheirSegment) {
    auto control = CustomSegmentedControl::initWithSegmentCount(2, kSegment, divider(), 0, recorder);
    driver.show(control);
    driver.tap(*control->buttons()[1]);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"down 1", "up 1"}));
    EXPECT_EQ(selection(*control), (std::vector<bool>{false, true}));

    recorder->events.clear();
    // The release point lies outside the button, so no touch up is reported. The selection moves
    // all the same, since it is made on touch down.
    driver.drag(*control->buttons()[0], {500, 500});
    EXPECT_EQ(recorder->events, std::vector<std::string>{"down 0"}) << "dragged out: only the touch down";
    EXPECT_EQ(selection(*control), (std::vector<bool>{true, false}));
    EXPECT_FALSE(control->buttons()[0]->isHighlighted());

    recorder->events.clear();
    // Selects the second segment from code. The first one was selected just before, so the change
    // is visible, and the delegate hears nothing of it.
    control->fastUploadBtn();
    EXPECT_EQ(selection(*control), (std::vector<bool>{false, true}));
    EXPECT_TRUE(recorder->events.empty());
}
