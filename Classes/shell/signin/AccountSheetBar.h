#pragma once

#include <functional>
#include <string>

#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The navigation bar of the registration and recovery sheets: the
// application's blue, and on the sheets' first screens a title and a
// "返回" button on the right. Main thread.
class AccountSheetBar {
public:
    static constexpr const char* kBackTitle = "返回";
    static constexpr CGSize kBackSize{52, 32};

    AccountSheetBar() = delete;

    // Tints the bar of the controller's navigation controller, when it has one.
    static void tint(UIViewController& controller);
    // Tints the bar, sets the title and the back button, which runs `back`.
    static void decorate(UIViewController& controller, const std::string& title, std::function<void()> back);
};

}  // namespace velora::app
