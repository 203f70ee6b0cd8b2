#pragma once

#include <string>

#include "platform/ui/UIControl.h"

// A button with a title. Main thread only.
class UIButton : public UIControl {
public:
    using UIControl::UIControl;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

private:
    std::string title_;
};
