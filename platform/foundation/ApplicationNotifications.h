#pragma once

namespace velora::platform {

// The application's life-cycle notifications that layers below the view layer
// observe (caches empty themselves, loggers flush); the application object posts them.
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

}  // namespace velora::platform
