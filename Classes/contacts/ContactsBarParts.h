#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The pieces the contacts screens' bars share. Main thread.
class ContactsBarParts {
public:
    ContactsBarParts() = delete;

    // A default-style toolbar, clipping, with the "musicbar.png" strip
    // (`stripFrame`) as its picture.
    static std::shared_ptr<UIToolbar> toolbar(CGRect frame, CGRect stripFrame);
    // A bar button: `background`, a white bold 14-point title, green while pressed.
    static std::shared_ptr<UIButton> button(CGRect frame, const std::string& background, const std::string& title);
    // The bar's centred white title.
    static std::shared_ptr<UILabel> title(CGRect frame, const std::string& text);
    // A label on a clear background.
    static std::shared_ptr<UILabel> label(CGRect frame, const std::string& text, CGFloat size, UIColor color);
};

}  // namespace velora::app
