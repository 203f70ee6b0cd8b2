#pragma once

#include <memory>
#include <string>

#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The share screens' messages: an alert with one button.
class ShareAlert {
public:
    static constexpr const char* kTitle = "提示";
    static constexpr const char* kButton = "确定";

    static void show(const std::string& message, const std::string& title = kTitle,
                     const std::string& button = kButton, std::weak_ptr<UIAlertViewDelegate> delegate = {});
};

}  // namespace velora::app
