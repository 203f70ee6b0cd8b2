#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The session's plain alerts, below every part of the session that shows one.
// Main thread.
class SessionAlert {
public:
    SessionAlert() = delete;

    // An alert with exactly these values, shown also while offline.
    static void show(const std::string& title, const std::string& message,
                     std::weak_ptr<UIAlertViewDelegate> delegate,
                     const std::optional<std::string>& cancelButtonTitle,
                     const std::optional<std::string>& otherButtonTitle);
};

}  // namespace velora::app
