/*
 * Connects a window to the application and passes touches down its view tree. sendEvent gives each
 * touch that moved on in its phase first to the touch's recognisers, then to its view, unless the
 * touch is cancelled for the view or reachesViewNow holds it back for a scroll view. What happens
 * to the root view controller is reported through one table of callbacks shared by the windows.
 * That table has to be filled before a window reports on a controller, since calling an empty
 * std::function throws.
 */
#include "platform/ui/UIWindow.h"

#include <utility>

#include "platform/ui/MainThread.h"
#include "platform/ui/ScreenDamage.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Whether the touch's step goes on to its view now: a touch on the content
// of a scroll view waits while the scroll view may still take it as a drag.
bool reachesViewNow(UITouch& touch, const UIView& view) {
    // The view is not told of the touch yet, so a drag that turns into scrolling need not show on
    // the content first.
    if (touch.phase() == UITouchPhase::Began && UIScrollView::mayTakeContentTouch(view)) {
        touch.holdFromView(UIScrollView::kContentTouchDelay);
        return false;
    }
    if (!touch.isHeldFromView()) return true;
    if (touch.phase() == UITouchPhase::Cancelled) {
        // The view has not heard of the touch: nothing to cancel there.
        touch.cancelForView();
        return false;
    }
    // A held move stays back while it could still become a scroll. Otherwise, as for an end, the
    // hold is lifted before the step goes on to the view.
    if (touch.phase() == UITouchPhase::Moved && UIScrollView::mayTakeContentTouch(view)) return false;
    touch.releaseToView();
    return true;
}

}  // namespace

UIWindow::UIWindow(CGRect frame) : UIView(frame) {
    assertMainThread();
    setHidden(true);
    UIApplication::sharedApplication().registerWindow(this);
}

UIWindow::~UIWindow() {
    if (!isHidden()) ScreenDamage::shared().markRect(frame());
    UIApplication::sharedApplication().unregisterWindow(this);
}

void UIWindow::setWindowLevel(UIWindowLevel level) {
    // Told before the level changes, while the window still has its old place in the stacking.
    if (level != windowLevel_) ScreenDamage::shared().viewWillMove(*this);
    windowLevel_ = level;
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication().keyWindow().get() == this; }

void UIWindow::makeKeyWindow() { UIApplication::sharedApplication().setKeyWindow(this); }

void UIWindow::makeKeyAndVisible() {
    // Read before setHidden, which would make it false: a second call on a window that shows
    // reports no second appearance.
    const bool appearing = isHidden();
    setHidden(false);
    makeKeyWindow();
    if (appearing && rootViewController_) rootControllerCalls().appeared(*rootViewController_);
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    assertMainThread();
    if (controller == rootViewController_) return;
    // The new controller is in place before either callback runs, and `old` keeps the former one
    // alive until it has been told.
    std::shared_ptr<UIViewController> old = std::exchange(rootViewController_, std::move(controller));
    if (old) rootControllerCalls().stoppedBeingRoot(*old);
    if (rootViewController_) rootControllerCalls().becameRoot(*rootViewController_, *this);
}

void UIWindow::turnRootViewController(UIInterfaceOrientation orientation) {
    if (rootViewController_) rootControllerCalls().turned(*rootViewController_, orientation);
}

UIWindow::RootControllerCalls& UIWindow::rootControllerCalls() {
    static auto* calls = new RootControllerCalls();  // lives until exit
    return *calls;
}

void UIWindow::setRootControllerCalls(RootControllerCalls calls) { rootControllerCalls() = std::move(calls); }

CGPoint UIWindow::convertPointFromScreen(CGPoint point) const { return pointFromSuperview(point); }

CGPoint UIWindow::convertPointToScreen(CGPoint point) const { return pointToSuperview(point); }

void UIWindow::sendEvent(const UIEvent& event) {
    assertMainThread();
    // Keeps the window alive to the end of the loop, even if a handler drops its last other owner.
    std::shared_ptr<UIView> self = shared_from_this();
    for (const auto& touch : event.allTouches()) {
        if (touch->window().get() != this || touch->phase() == UITouchPhase::Stationary) continue;
        const UITouches one{touch};
        // Recognisers first: one that takes the touch cancels it for the view.
        const auto recognizers = touch->gestureRecognizers();
        // This is a copy, so a handler may change the touch's own list during the loop.
        for (const auto& recognizer : recognizers) {
            switch (touch->phase()) {
                case UITouchPhase::Began: recognizer->touchesBegan(one, event); break;
                case UITouchPhase::Moved: recognizer->touchesMoved(one, event); break;
                case UITouchPhase::Ended: recognizer->touchesEnded(one, event); break;
                case UITouchPhase::Cancelled: recognizer->touchesCancelled(one, event); break;
                case UITouchPhase::Stationary: break;
            }
        }
        // Looked up after the recognisers have run, so that a cancellation they made counts for
        // this same step.
        std::shared_ptr<UIView> view = touch->view();
        if (!view || touch->isCancelledForView()) continue;
        if (!reachesViewNow(*touch, *view)) continue;
        switch (touch->phase()) {
            case UITouchPhase::Began: view->touchesBegan(one, event); break;
            case UITouchPhase::Moved: view->touchesMoved(one, event); break;
            case UITouchPhase::Ended: view->touchesEnded(one, event); break;
            case UITouchPhase::Cancelled: view->touchesCancelled(one, event); break;
            case UITouchPhase::Stationary: break;
        }
    }
}

}  // namespace velora::platform::ui
