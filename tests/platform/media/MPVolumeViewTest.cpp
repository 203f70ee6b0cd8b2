/*
 * Checks that the volume view holds a single slider tied to the output volume both ways: it starts
 * at the current volume, and its change event sets a new one.
 */
#include "platform/media/MPVolumeView.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "platform/media/AudioOutput.h"

namespace velora::platform::media {
namespace {

TEST(MPVolumeViewTest, HoldsAnMPVolumeSliderThatSetsTheOutputVolume) {
    auto view = std::make_shared<MPVolumeView>(CGRect{{0, 0}, {200, 40}});
    view->sizeToFit();
    EXPECT_EQ(view->bounds().size.width, 200);
    EXPECT_EQ(view->bounds().size.height, MPVolumeView::kHeight);
    ASSERT_EQ(view->subviews().size(), 1u);
    const auto& subview = *view->subviews().front();
    // Screens look the slider up by its class name.
    EXPECT_NE(std::string(typeid(subview).name()).find("MPVolumeSlider"), std::string::npos);
    auto slider = std::dynamic_pointer_cast<MPVolumeSlider>(view->subviews().front());
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(slider->value(), AudioOutput::volume());

    slider->setValue(0.25f);
    slider->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_FLOAT_EQ(AudioOutput::volume(), 0.25f);
    // The volume belongs to the static AudioOutput, not to this view, so it would otherwise stay
    // at a quarter for later tests in the same process.
    AudioOutput::setVolume(1.0f);
}

}  // namespace
}  // namespace velora::platform::media
