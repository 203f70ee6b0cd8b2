#pragma once

#include <memory>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The camera's bottom bar, found by class name as applications do. Its
// first subview holds the two buttons of a taken picture (retake, use);
// its second, an image view, holds the shutter and the cancel button, in
// that order.
class PLCropOverlayBottomBar : public UIView {
public:
    static constexpr CGFloat kHeight = 96;

    explicit PLCropOverlayBottomBar(CGRect frame);

    const std::shared_ptr<UIView>& reviewButtons() const { return reviewButtons_; }
    const std::shared_ptr<UIImageView>& shutterBar() const { return shutterBar_; }
    const std::shared_ptr<UIButton>& shutterButton() const { return shutterButton_; }
    const std::shared_ptr<UIButton>& cancelButton() const { return cancelButton_; }

private:
    std::shared_ptr<UIView> reviewButtons_;
    std::shared_ptr<UIImageView> shutterBar_;
    std::shared_ptr<UIButton> shutterButton_;
    std::shared_ptr<UIButton> cancelButton_;
};

}  // namespace velora::platform::ui
