#pragma once

#include <memory>

#include "platform/media/MPVolumeSlider.h"

namespace velora::platform::media {

// The system volume control: a view holding one MPVolumeSlider across its
// width. Main thread only.
class MPVolumeView : public UIView {
public:
    static constexpr CGFloat kHeight = 23;

    explicit MPVolumeView(CGRect frame = {});

    // Its width, the slider's height.
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;

private:
    std::shared_ptr<MPVolumeSlider> slider_;
};

}  // namespace velora::platform::media
