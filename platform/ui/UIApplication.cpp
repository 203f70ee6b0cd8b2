/*
 * Holds the application's state for the process and passes system events on to the delegate,
 * notification observers and windows. Life cycle calls move between Active, Inactive and
 * Background, and each checks the state it starts from, so that repeated calls are not announced
 * twice. Touches enter at a screen point, are bound to a window and view when they begin, and
 * reach that window together with the other current touches. Most calls must come from the main
 * thread; the background task table has its own lock.
 */
#include "platform/ui/UIApplication.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/InstallationPushToken.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIApplication& UIApplication::sharedApplication() {
    // Never deleted, so code that runs during exit can still reach it, and closures may capture
    // this without owning it.
    static UIApplication* application = new UIApplication();  // lives until exit
    return *application;
}

// The order is delegate, notification, URL, activation. A delegate that returns false ends the
// launch early: nothing is posted, the URL is not handled and the state stays Inactive.
bool UIApplication::launch(std::shared_ptr<UIApplicationDelegate> delegate, const Dict& launchOptions) {
    assertMainThread();
    delegate_ = std::move(delegate);
    applicationState_ = UIApplicationState::Inactive;
    if (delegate_ && !delegate_->applicationDidFinishLaunchingWithOptions(*this, launchOptions)) return false;
    NotificationCenter::defaultCenter().post(kDidFinishLaunchingNotification, this);
    const Value urlText = launchOptions.get(kLaunchOptionsURLKey);
    if (urlText.isString()) {
        // Text that does not parse as a URL is passed over and the launch goes on. The delegate's
        // answer to the URL is not used either.
        if (std::optional<Url> url = Url::parse(urlText.string())) handleOpenURL(*url);
    }
    becomeActive();
    return true;
}

// The delegate hears before the observers, so what it changes in its callback is already in place
// for them. Without a delegate the notification is still posted.
void UIApplication::tellDelegate(void (UIApplicationDelegate::*event)(UIApplication&), const char* notification) {
    if (delegate_) ((*delegate_).*event)(*this);
    NotificationCenter::defaultCenter().post(notification, this);
}

void UIApplication::resignActive() {
    assertMainThread();
    if (applicationState_ != UIApplicationState::Active) return;
    // The state changes before anyone is told, so callbacks read the new one and a nested call to
    // the same method returns at once.
    applicationState_ = UIApplicationState::Inactive;
    tellDelegate(&UIApplicationDelegate::applicationWillResignActive, kWillResignActiveNotification);
}

void UIApplication::becomeActive() {
    assertMainThread();
    // Only Inactive leads to Active. From Background the way goes through enterForeground(), which
    // passes through Inactive first.
    if (applicationState_ != UIApplicationState::Inactive) return;
    applicationState_ = UIApplicationState::Active;
    tellDelegate(&UIApplicationDelegate::applicationDidBecomeActive, kDidBecomeActiveNotification);
}

void UIApplication::enterBackground() {
    assertMainThread();
    // An active application is told that it resigns before it is told of the background; an
    // inactive one skips the first message because resignActive() returns early.
    resignActive();
    if (applicationState_ == UIApplicationState::Background) return;
    applicationState_ = UIApplicationState::Background;
    tellDelegate(&UIApplicationDelegate::applicationDidEnterBackground, kDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
    assertMainThread();
    if (applicationState_ != UIApplicationState::Background) return;
    applicationState_ = UIApplicationState::Inactive;
    tellDelegate(&UIApplicationDelegate::applicationWillEnterForeground, kWillEnterForegroundNotification);
    becomeActive();
}

// Goes through the background first, so an active application hears of resigning, background and
// termination in that order. One already in the background hears only of termination. The run loop
// is stopped last, after the callbacks have run.
void UIApplication::terminate() {
    assertMainThread();
    enterBackground();
    tellDelegate(&UIApplicationDelegate::applicationWillTerminate, kWillTerminateNotification);
    RunLoop::main().stop();
}

void UIApplication::receiveMemoryWarning() {
    assertMainThread();
    tellDelegate(&UIApplicationDelegate::applicationDidReceiveMemoryWarning, kDidReceiveMemoryWarningNotification);
}

bool UIApplication::handleOpenURL(const Url& url) {
    assertMainThread();
    return delegate_ && delegate_->applicationHandleOpenURL(*this, url);
}

bool UIApplication::openURL(const Url& url) {
    assertMainThread();
    // False when no opener is set, the same answer as when the opener refuses.
    return urlOpener_ && urlOpener_->openURL(url);
}

bool UIApplication::canOpenURL(const Url& url) const {
    assertMainThread();
    return urlOpener_ && urlOpener_->canOpenURL(url);
}

void UIApplication::registerForRemoteNotificationTypes(UIRemoteNotificationType types) {
    assertMainThread();
    remoteNotificationTypes_ = types;
    // A token already set, by setRemoteNotificationDeviceToken() or an earlier registration, is
    // kept; one is fetched only when there is none.
    if (!deviceToken_) deviceToken_ = InstallationPushToken::token();
    deliverDeviceToken();
}

void UIApplication::setRemoteNotificationDeviceToken(Bytes token) {
    assertMainThread();
    // May come before or after registration: with no types registered the token is just stored,
    // and registering later delivers it.
    deviceToken_ = std::move(token);
    deliverDeviceToken();
}

void UIApplication::deliverDeviceToken() {
    if (remoteNotificationTypes_ == UIRemoteNotificationTypeNone || !deviceToken_) return;
    // Posted, so the delegate is called after the registering call has returned. The token is
    // copied into the closure to be compared with the current one; if a newer token replaced it
    // meanwhile, this delivery is dropped and the newer one has its own.
    RunLoop::main().post([this, token = *deviceToken_] {
        // A reset since then (a new launch) took the token back.
        if (delegate_ && deviceToken_ == token) delegate_->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, token);
    });
}

// May be called from any thread, as the counter and the table change under mutex_. The handler may
// be empty; the task is then counted but has nothing to call on expiry.
UIBackgroundTaskIdentifier UIApplication::beginBackgroundTask(ExpirationHandler expirationHandler) {
    std::lock_guard lock(mutex_);
    UIBackgroundTaskIdentifier identifier = ++lastBackgroundTask_;
    backgroundTasks_.emplace(identifier, std::move(expirationHandler));
    return identifier;
}

void UIApplication::endBackgroundTask(UIBackgroundTaskIdentifier identifier) {
    std::lock_guard lock(mutex_);
    // An identifier that is unknown or already ended erases nothing, so ending twice does no harm.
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
            // Taking the handler out of the table makes it run at most once, even if expiry is
            // called again. The entry itself stays, and the task counts as outstanding until
            // endBackgroundTask().
            if (handler) handlers.push_back(std::exchange(handler, nullptr));
        }
    }
    // Called outside the lock: a handler ends its task.
    for (ExpirationHandler& handler : handlers) performOnMain(std::move(handler));
}

void UIApplication::setStatusBarStyle(UIStatusBarStyle style, bool /*animated*/) {
    assertMainThread();
    statusBarStyle_ = style;
}

void UIApplication::setStatusBarHidden(bool hidden, bool /*animated*/) {
    assertMainThread();
    statusBarHidden_ = hidden;
}

CGRect UIApplication::statusBarFrame() const {
    // The width is the screen's fixed one, whatever statusBarOrientation_ says. A hidden bar has
    // an empty frame at the origin.
    return statusBarHidden_ ? CGRect{} : CGRect{{0, 0}, {UIScreen::kWidth, kStatusBarHeight}};
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation, bool /*animated*/) {
    assertMainThread();
    statusBarOrientation_ = orientation;
}

bool UIApplication::supportsOrientation(UIInterfaceOrientation orientation) const {
    // The mask has one bit for each orientation, at the position of its enum value: value 3 tests
    // 1 << 3, which is 8.
    return (supportedOrientations_ & (1u << static_cast<int>(orientation))) != 0;
}

// The pointer is not owning, so a window must be unregistered before it is destroyed.
void UIApplication::registerWindow(UIWindow* window) { windows_.push_back(window); }

void UIApplication::unregisterWindow(UIWindow* window) {
    std::erase(windows_, window);
    // Without this keyWindow_ would point to a window that may be about to go away.
    if (keyWindow_ == window) keyWindow_ = nullptr;
}

void UIApplication::setKeyWindow(UIWindow* window) {
    assertMainThread();
    keyWindow_ = window;
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    assertMainThread();
    std::vector<std::shared_ptr<UIWindow>> windows;
    for (UIWindow* window : windows_) {
        // A window made outside a std::shared_ptr cannot be handed out.
        if (auto owned = std::static_pointer_cast<UIWindow>(window->weak_from_this().lock())) {
            windows.push_back(std::move(owned));
        }
    }
    // Lowest level first, and windows of one level stay in the order they were registered. With A
    // at level 0, B at 1 and C at 0, the result is A, C, B.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return windows;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
    if (!keyWindow_) return nullptr;
    return std::static_pointer_cast<UIWindow>(keyWindow_->weak_from_this().lock());
}

std::shared_ptr<UIWindow> UIApplication::windowAtScreenPoint(CGPoint screenPoint) const {
    const auto shown = windows();
    // Walks from the back, so the highest level wins and, within a level, the window registered
    // last. Hidden windows let the point through to those below.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (!(*it)->isHidden() && CGRectContainsPoint((*it)->frame(), screenPoint)) return *it;
    }
    return nullptr;
}

// The window, view and recognizers are chosen once, here; later moves keep them even when the
// finger leaves the view. A touch outside all windows is still tracked, in screen coordinates, but
// no window gets an event for it.
std::shared_ptr<UITouch> UIApplication::beginTouch(CGPoint screenPoint, int tapCount) {
    assertMainThread();
    std::shared_ptr<UIWindow> target = windowAtScreenPoint(screenPoint);
    const CGPoint inWindow = target ? target->convertPointFromScreen(screenPoint) : screenPoint;
    auto touch = std::make_shared<UITouch>(target, inWindow, tapCount, Clock::current().now());
    if (target) {
        if (std::shared_ptr<UIView> hit = target->hitTest(inWindow)) {
            touch->setView(hit);
            std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
            // Collects from the hit view up through its superviews, so a recognizer on a container
            // also follows touches on what it holds, and inner ones come first. One that is
            // disabled now is not attached to this touch.
            for (std::shared_ptr<UIView> view = hit; view; view = view->superview()) {
                for (const auto& recognizer : view->gestureRecognizers()) {
                    if (recognizer->isEnabled()) recognizers.push_back(recognizer);
                }
            }
            touch->setGestureRecognizers(std::move(recognizers));
        }
    }
    // Added before delivery, because the event is built from touches_ and must include the new
    // touch.
    touches_.push_back(touch);
    deliver(touch);
    return touch;
}

void UIApplication::moveTouch(const std::shared_ptr<UITouch>& touch, CGPoint screenPoint) {
    assertMainThread();
    std::shared_ptr<UIWindow> window = touch->window();
    // Converted by the window the touch began in, not by the one now under the point.
    touch->moveTo(window ? window->convertPointFromScreen(screenPoint) : screenPoint, Clock::current().now());
    deliver(touch);
}

void UIApplication::endTouch(const std::shared_ptr<UITouch>& touch) {
    assertMainThread();
    touch->setPhase(UITouchPhase::Ended, Clock::current().now());
    // Delivered while still in touches_, so the window sees the Ended phase; removing it first
    // would leave it out of its own event.
    deliver(touch);
    std::erase(touches_, touch);
}

void UIApplication::cancelTouch(const std::shared_ptr<UITouch>& touch) {
    assertMainThread();
    touch->setPhase(UITouchPhase::Cancelled, Clock::current().now());
    // Same order as in endTouch(): the window must see the Cancelled phase before the touch is
    // forgotten.
    deliver(touch);
    std::erase(touches_, touch);
}

void UIApplication::deliver(const std::shared_ptr<UITouch>& touch) {
    for (const auto& other : touches_) {
        // Only one touch changes in each event. With two fingers down, moving the second marks the
        // first Stationary and leaves its timestamp as it was.
        if (other != touch) other->setPhase(UITouchPhase::Stationary, other->timestamp());
    }
    if (std::shared_ptr<UIWindow> window = touch->window()) window->sendEvent(UIEvent(touches_));
}

void UIApplication::resetScreenState() {
    assertMainThread();
    keyWindow_ = nullptr;
    // The touches are dropped without a Cancelled event, so windows hear nothing of it. Registered
    // windows stay in windows_.
    touches_.clear();
    statusBarStyle_ = UIStatusBarStyle::Default;
    statusBarHidden_ = false;
    statusBarOrientation_ = UIInterfaceOrientation::LandscapeRight;
    supportedOrientations_ = UIInterfaceOrientationMaskLandscape;
}

void UIApplication::resetLifeCycle() {
    assertMainThread();
    delegate_ = nullptr;
    // Without a launch the application counts as active; launch() sets Inactive itself before it
    // activates.
    applicationState_ = UIApplicationState::Active;
    urlOpener_ = URLOpener::fromSettings();
    remoteNotificationTypes_ = UIRemoteNotificationTypeNone;
    // Also stops a token delivery still waiting in the run loop, since its token no longer equals
    // this one.
    deviceToken_.reset();
    idleTimerDisabled_ = false;
    receivingRemoteControlEvents_ = false;
}

}  // namespace velora::platform::ui
