#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Exception.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The crash alert's delegate and the call-stack reader of the crash
// handlers. Nothing shows the alert or hands it an exception. Main thread,
// except backtrace(), which any thread may call outside a signal handler.
class UncaughtExceptionHandler : public UIAlertViewDelegate {
public:
    static constexpr const char* kAddressesKey = "UncaughtExceptionHandlerAddressesKey";
    // The frames skipped (this reader and the handler frames that called it)
    // and the number of frames read after them.
    static constexpr int kSkippedFrames = 4;
    static constexpr int kReadFrames = 5;

    // The symbol lines of the caller's frames 4 to 8, innermost first; fewer
    // when the stack is not that deep.
    static std::vector<std::string> backtrace();

    // Writes "崩溃日志Signal=======" with the exception's reason and the
    // addresses of its user information to the console.
    void handleException(const Exception& exception);
    // Set when the button at index 0 is chosen.
    bool dismissed() const { return dismissed_; }

    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

private:
    bool dismissed_ = false;
};

}  // namespace velora::app
