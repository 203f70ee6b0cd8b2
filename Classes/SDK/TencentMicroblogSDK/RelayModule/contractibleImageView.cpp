/*
 * Adds the button to the picture view without attaching a tap action.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/contractibleImageView.h"

namespace velora::app {

contractibleImageView::contractibleImageView() {
    deledateBtn_ = UIButton::buttonWithType(UIButtonType::RoundedRect);
    deledateBtn_->setFrame({{0, 0}, {10, 10}});
    deledateBtn_->setTitle("x");
    addSubview(deledateBtn_);
    // UIImageView ignores touches by default, and its subviews with it, so the button would get no
    // taps.
    setUserInteractionEnabled(true);
}

}  // namespace velora::app
