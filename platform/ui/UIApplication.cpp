#include "platform/ui/UIApplication.h"

#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIApplication& UIApplication::sharedApplication() {
    static UIApplication* application = new UIApplication();  // lives until exit
    return *application;
}

UIBackgroundTaskIdentifier UIApplication::beginBackgroundTask(ExpirationHandler expirationHandler) {
    std::lock_guard lock(mutex_);
    UIBackgroundTaskIdentifier identifier = ++lastBackgroundTask_;
    backgroundTasks_.emplace(identifier, std::move(expirationHandler));
    return identifier;
}

void UIApplication::endBackgroundTask(UIBackgroundTaskIdentifier identifier) {
    std::lock_guard lock(mutex_);
    backgroundTasks_.erase(identifier);
}

std::size_t UIApplication::outstandingBackgroundTaskCount() const {
    std::lock_guard lock(mutex_);
    return backgroundTasks_.size();
}

void UIApplication::expireBackgroundTasks() {
    std::vector<ExpirationHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        for (auto& [identifier, handler] : backgroundTasks_) {
            if (handler) handlers.push_back(std::exchange(handler, nullptr));
        }
    }
    // Called outside the lock: a handler ends its task.
    for (ExpirationHandler& handler : handlers) performOnMain(std::move(handler));
}

}  // namespace velora::platform::ui
