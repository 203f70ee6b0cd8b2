#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/ApplicationNotifications.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UITouch;
class UIWindow;

using UIBackgroundTaskIdentifier = std::uint64_t;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

enum class UIApplicationState { Active, Inactive, Background };

enum class UIInterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

// A set of interface orientations: bit (1 << orientation) for each.
using UIInterfaceOrientationMask = unsigned;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscape =
    (1u << static_cast<int>(UIInterfaceOrientation::LandscapeRight)) |
    (1u << static_cast<int>(UIInterfaceOrientation::LandscapeLeft));

enum class UIStatusBarStyle { Default = 0, BlackTranslucent = 1, BlackOpaque = 2 };

// The application object of the platform: the status bar (style, visibility,
// orientation, network activity indicator), the windows and the key window,
// the delivery of touches, background execution time, the application's
// state and its icon badge.
//
// Threads: the indicator, background tasks, state and badge are
// thread-safe; the status bar, windows and touches belong to the main
// thread. The platform's side (the state changing, background time running
// out, a finger on the screen) is driven by the program or by tests through
// the calls marked below.
class UIApplication {
public:
    static constexpr const char* kWillTerminateNotification = kApplicationWillTerminateNotification;
    static constexpr const char* kDidReceiveMemoryWarningNotification = kApplicationDidReceiveMemoryWarningNotification;
    static constexpr CGFloat kStatusBarHeight = 20;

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

    // The status bar: 20 points across the top of the screen while shown.
    UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(UIStatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    // Empty while hidden.
    CGRect statusBarFrame() const;
    UIInterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(UIInterfaceOrientation orientation, bool animated = false);
    // How long the interface takes to turn.
    double statusBarOrientationAnimationDuration() const { return 0.4; }
    // The interface orientations the application turns to with the device;
    // the two landscape ones unless set.
    UIInterfaceOrientationMask supportedInterfaceOrientations() const { return supportedOrientations_; }
    void setSupportedInterfaceOrientations(UIInterfaceOrientationMask mask) { supportedOrientations_ = mask; }
    bool supportsOrientation(UIInterfaceOrientation orientation) const;

    // The windows that exist, back to front: by level, then in the order made.
    std::vector<std::shared_ptr<UIWindow>> windows() const;
    // Null when no window is key.
    std::shared_ptr<UIWindow> keyWindow() const;

    // The platform's side: a finger touches the screen at a point in the
    // screen's coordinates. The topmost shown window that holds the point
    // takes the touch, and the deepest view of it that takes touches becomes
    // the touch's view; a window closed to touches swallows it (the touch has
    // no view). Then the finger moves, lifts or is cancelled; each step is
    // delivered to the touch's recognisers and view at once.
    std::shared_ptr<UITouch> beginTouch(CGPoint screenPoint, int tapCount = 1);
    void moveTouch(const std::shared_ptr<UITouch>& touch, CGPoint screenPoint);
    void endTouch(const std::shared_ptr<UITouch>& touch);
    void cancelTouch(const std::shared_ptr<UITouch>& touch);

    // Back to the state at start: no windows kept key, the status bar shown,
    // default style, landscape, no touches down. For tests.
    void resetScreenState();

private:
    friend class UIWindow;

    UIApplication() = default;

    void registerWindow(UIWindow* window);
    void unregisterWindow(UIWindow* window);
    void setKeyWindow(UIWindow* window);
    void deliver(const std::shared_ptr<UITouch>& touch);

    std::atomic<bool> networkActivityIndicatorVisible_{false};
    std::atomic<UIApplicationState> applicationState_{UIApplicationState::Active};
    std::atomic<long> applicationIconBadgeNumber_{0};

    mutable std::mutex mutex_;
    UIBackgroundTaskIdentifier lastBackgroundTask_ = UIBackgroundTaskInvalid;
    // Outstanding tasks; a handler is emptied once it has been called.
    std::map<UIBackgroundTaskIdentifier, ExpirationHandler> backgroundTasks_;

    // Main thread only from here.
    UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Default;
    bool statusBarHidden_ = false;
    UIInterfaceOrientation statusBarOrientation_ = UIInterfaceOrientation::LandscapeRight;
    UIInterfaceOrientationMask supportedOrientations_ = UIInterfaceOrientationMaskLandscape;
    std::vector<UIWindow*> windows_;  // registered by each window for its life
    UIWindow* keyWindow_ = nullptr;
    std::vector<std::shared_ptr<UITouch>> touches_;  // fingers down
};

}  // namespace velora::platform::ui
