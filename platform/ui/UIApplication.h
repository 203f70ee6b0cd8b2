#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UITouch;
class UIWindow;
class UIApplicationDelegate;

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

// The kinds of remote notification an application asks for, as a mask.
using UIRemoteNotificationType = unsigned;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeNone = 0;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeBadge = 1;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeSound = 2;
inline constexpr UIRemoteNotificationType UIRemoteNotificationTypeAlert = 4;

// The application object of the platform: its delegate and life cycle, the
// status bar (style, visibility, orientation, network activity indicator),
// the windows and the key window, the delivery of touches, background
// execution time, the application's state, its icon badge, remote
// notification registration and the opening of URLs.
//
// Life cycle: launch() tells the delegate it finished launching (then hands
// it the launch options' URL) and makes the application active. Each change
// of state tells the delegate first and then posts its notification (the
// application as sender), on the main thread: resign active, enter
// background, enter foreground, become active, terminate, memory warning.
//
// Threads: the indicator, background tasks, state and badge are
// thread-safe; the rest belongs to the main thread. The platform's side (the
// state changing, background time running out, a finger on the screen, a
// device token arriving) is driven by the program (its window) or by tests
// through the calls marked below.
class UIApplication {
public:
    static constexpr const char* kWillTerminateNotification = kApplicationWillTerminateNotification;
    static constexpr const char* kDidReceiveMemoryWarningNotification = kApplicationDidReceiveMemoryWarningNotification;
    static constexpr const char* kDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
    static constexpr const char* kDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* kWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* kDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* kWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    // The launch option that holds the URL the application was opened with (text).
    static constexpr const char* kLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
    static constexpr CGFloat kStatusBarHeight = 20;

    using ExpirationHandler = std::function<void()>;

    static UIApplication& sharedApplication();

    // Held for the life of the process once launched.
    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // The platform's side of the life cycle. launch() answers the delegate's
    // answer to the launch; a launch it refuses leaves the application
    // inactive. The others do nothing when the application is already in
    // the state they lead to. terminate() leaves through the background, so
    // that what a delegate saves there is saved on every way out, and then
    // stops the main run loop (which ends UIApplicationMain).
    bool launch(std::shared_ptr<UIApplicationDelegate> delegate, const Dict& launchOptions);
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    void receiveMemoryWarning();
    // The application is asked to open a URL of its own scheme: the
    // delegate's answer, false without a delegate.
    bool handleOpenURL(const Url& url);

    // Opening URLs outside the application goes through the opener (see
    // URLOpener::fromSettings for the one at start).
    bool openURL(const Url& url);
    bool canOpenURL(const Url& url) const;
    const std::shared_ptr<URLOpener>& urlOpener() const { return urlOpener_; }
    void setURLOpener(std::shared_ptr<URLOpener> opener) { urlOpener_ = std::move(opener); }

    // Remote notifications: the token reaches the delegate on a later pass of
    // the main run loop, once asked for and once the platform has one. The
    // first registration takes the installation's token
    // (InstallationPushToken) unless one was given. No notification ever
    // arrives; the icon badge is only a value.
    void registerForRemoteNotificationTypes(UIRemoteNotificationType types);
    UIRemoteNotificationType enabledRemoteNotificationTypes() const { return remoteNotificationTypes_; }
    // The platform's side: the device token the push service gave.
    void setRemoteNotificationDeviceToken(Bytes token);

    // Whether the screen may dim and lock while nobody touches it.
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    // Remote-control events (headset buttons) have no source here.
    void beginReceivingRemoteControlEvents() { receivingRemoteControlEvents_ = true; }
    void endReceivingRemoteControlEvents() { receivingRemoteControlEvents_ = false; }
    bool isReceivingRemoteControlEvents() const { return receivingRemoteControlEvents_; }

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
    // The front shown window at the point, or null.
    std::shared_ptr<UIWindow> windowAtScreenPoint(CGPoint screenPoint) const;
    void moveTouch(const std::shared_ptr<UITouch>& touch, CGPoint screenPoint);
    void endTouch(const std::shared_ptr<UITouch>& touch);
    void cancelTouch(const std::shared_ptr<UITouch>& touch);

    // Back to the state at start: no windows kept key, the status bar shown,
    // default style, landscape, no touches down. For tests.
    void resetScreenState();
    // Back to before launch: no delegate, active, no remote notifications
    // asked for or token given, the opener from the settings. For tests.
    void resetLifeCycle();

private:
    friend class UIWindow;

    UIApplication() = default;

    void registerWindow(UIWindow* window);
    void unregisterWindow(UIWindow* window);
    void setKeyWindow(UIWindow* window);
    void deliver(const std::shared_ptr<UITouch>& touch);
    void tellDelegate(void (UIApplicationDelegate::*event)(UIApplication&), const char* notification);
    void deliverDeviceToken();

    std::atomic<bool> networkActivityIndicatorVisible_{false};
    std::atomic<UIApplicationState> applicationState_{UIApplicationState::Active};
    std::atomic<long> applicationIconBadgeNumber_{0};

    mutable std::mutex mutex_;
    UIBackgroundTaskIdentifier lastBackgroundTask_ = UIBackgroundTaskInvalid;
    // Outstanding tasks; a handler is emptied once it has been called.
    std::map<UIBackgroundTaskIdentifier, ExpirationHandler> backgroundTasks_;

    // Main thread only from here.
    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::shared_ptr<URLOpener> urlOpener_ = URLOpener::fromSettings();
    UIRemoteNotificationType remoteNotificationTypes_ = UIRemoteNotificationTypeNone;
    std::optional<Bytes> deviceToken_;
    bool idleTimerDisabled_ = false;
    bool receivingRemoteControlEvents_ = false;
    UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Default;
    bool statusBarHidden_ = false;
    UIInterfaceOrientation statusBarOrientation_ = UIInterfaceOrientation::LandscapeRight;
    UIInterfaceOrientationMask supportedOrientations_ = UIInterfaceOrientationMaskLandscape;
    std::vector<UIWindow*> windows_;  // registered by each window for its life
    UIWindow* keyWindow_ = nullptr;
    std::vector<std::shared_ptr<UITouch>> touches_;  // fingers down
};

}  // namespace velora::platform::ui
