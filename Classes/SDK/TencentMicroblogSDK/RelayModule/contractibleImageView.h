#pragma once

#include <memory>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A picture view with a small "x" button in its top left corner, for a
// caller to connect. Main thread.
class contractibleImageView : public UIImageView {
public:
    contractibleImageView();

    const std::shared_ptr<UIButton>& deledateBtn() const { return deledateBtn_; }
    void setDeledateBtn(std::shared_ptr<UIButton> button) { deledateBtn_ = std::move(button); }

private:
    std::shared_ptr<UIButton> deledateBtn_;
};

}  // namespace velora::app
