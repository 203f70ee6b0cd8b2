#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "platform/foundation/ApplicationNotifications.h"

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

using UIBackgroundTaskIdentifier = std::uint64_t;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

enum class UIApplicationState { Active, Inactive, Background };

// The application object of the platform: the status bar's network activity
// indicator, background execution time, the application's state and its icon
// badge. Thread-safe. The platform's side (the state changing, background time
// running out) is driven by the program or by tests through the calls marked
// below.
class UIApplication {
public:
    static constexpr const char* kWillTerminateNotification = kApplicationWillTerminateNotification;
    static constexpr const char* kDidReceiveMemoryWarningNotification = kApplicationDidReceiveMemoryWarningNotification;

    using ExpirationHandler = std::function<void()>;

    static UIApplication& sharedApplication();

    bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivityIndicatorVisible_ = visible; }

    // Asks for time to finish work should the application go to the
    // background. The handler runs on the main thread if that time runs out
    // before the task is ended. Never answers UIBackgroundTaskInvalid.
    UIBackgroundTaskIdentifier beginBackgroundTask(ExpirationHandler expirationHandler);
    // Nothing for an identifier that is not outstanding.
    void endBackgroundTask(UIBackgroundTaskIdentifier identifier);
    // Tasks begun and not yet ended.
    std::size_t outstandingBackgroundTaskCount() const;
    // The platform's side: background time has run out. Each outstanding
    // task's handler is called once, on the main thread (inline when called
    // there); the tasks stay outstanding until ended.
    void expireBackgroundTasks();

    UIApplicationState applicationState() const { return applicationState_; }
    // The platform's side.
    void setApplicationState(UIApplicationState state) { applicationState_ = state; }

    long applicationIconBadgeNumber() const { return applicationIconBadgeNumber_; }
    void setApplicationIconBadgeNumber(long number) { applicationIconBadgeNumber_ = number; }

private:
    UIApplication() = default;

    std::atomic<bool> networkActivityIndicatorVisible_{false};
    std::atomic<UIApplicationState> applicationState_{UIApplicationState::Active};
    std::atomic<long> applicationIconBadgeNumber_{0};

    mutable std::mutex mutex_;
    UIBackgroundTaskIdentifier lastBackgroundTask_ = UIBackgroundTaskInvalid;
    // Outstanding tasks; a handler is emptied once it has been called.
    std::map<UIBackgroundTaskIdentifier, ExpirationHandler> backgroundTasks_;
};

}  // namespace velora::platform::ui
