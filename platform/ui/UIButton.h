#pragma once

#include <string>

#include "platform/ui/UIControl.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A button with a title. Main thread only.
class UIButton : public UIControl {
public:
    using UIControl::UIControl;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

private:
    std::string title_;
};

}  // namespace velora::platform::ui
