/*
 * Ties a slider to the system's output volume and keeps it across the view's full width at a fixed
 * height, whatever the view's own height.
 */
#include "platform/media/MPVolumeView.h"

#include "platform/media/AudioOutput.h"

namespace velora::platform::media {

MPVolumeView::MPVolumeView(CGRect frame)
    : UIView(frame), slider_(std::make_shared<MPVolumeSlider>(CGRect{{0, 0}, {frame.size.width, kHeight}})) {
    // The action reaches the slider through its sender; capturing slider_ strongly would make the
    // slider own itself.
    slider_->addTarget(
        std::weak_ptr<void>(slider_),
        [](UIControl& sender) { AudioOutput::setVolume(static_cast<UISlider&>(sender).value()); },
        UIControlEventValueChanged);
    addSubview(slider_);
}

CGSize MPVolumeView::sizeThatFits(CGSize) const { return {bounds().size.width, kHeight}; }

void MPVolumeView::layoutSubviews() { slider_->setFrame({{0, 0}, {bounds().size.width, kHeight}}); }

}  // namespace velora::platform::media
