#pragma once

#include <string>

#include "platform/ui/UIControl.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A field the user types one line into; a secure field's text is entered
// hidden. Main thread only.
class UITextField : public UIControl {
public:
    using UIControl::UIControl;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    bool isSecureTextEntry() const { return secureTextEntry_; }
    void setSecureTextEntry(bool secure) { secureTextEntry_ = secure; }

private:
    std::string text_;
    std::string placeholder_;
    bool secureTextEntry_ = false;
};

}  // namespace velora::platform::ui
