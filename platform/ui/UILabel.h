#pragma once

#include <string>

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A line of text. Main thread only.
class UILabel : public UIView {
public:
    using UIView::UIView;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

}  // namespace velora::platform::ui
