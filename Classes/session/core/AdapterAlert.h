#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The alerts of the request adapters: shown like SessionAlert's, except that none
// is shown while the session is offline (`online` "0"). Main thread.
class AdapterAlert {
public:
    static constexpr const char* kBusyTitle = "提示";
    static constexpr const char* kBusyMessage = "网络繁忙，请您稍后再试";
    static constexpr const char* kOk = "确定";

    AdapterAlert() = delete;

    static void show(const std::string& title, const std::string& message,
                     std::weak_ptr<UIAlertViewDelegate> delegate,
                     const std::optional<std::string>& cancelButtonTitle,
                     const std::optional<std::string>& otherButtonTitle);
    // "网络繁忙，请您稍后再试", for the busy status.
    static void showBusy();
};

}  // namespace velora::app
