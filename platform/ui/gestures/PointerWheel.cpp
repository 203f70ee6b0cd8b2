/*
 * Turns wheel notches into scrolling or into a two-finger pinch made of touches begun through the
 * application. The first pinch notch puts both touches down, later ones move them, and endPinch
 * lifts them, whether called directly, by the rest timer or by the destructor.
 */
#include "platform/ui/gestures/PointerWheel.h"

#include <cmath>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Ending the pinch also cancels the rest timer, whose callback holds a bare pointer to this
// object.
PointerWheel::~PointerWheel() { endPinch(); }

std::shared_ptr<UIScrollView> PointerWheel::scroll(CGPoint screenPoint, CGPoint notches) {
    assertMainThread();
    auto window = UIApplication::sharedApplication().windowAtScreenPoint(screenPoint);
    if (!window) return nullptr;
    const CGPoint delta{notches.x * kPointsPerNotch, notches.y * kPointsPerNotch};
    // A scroll view that does not take the turn passes it on to the ones around it.
    for (auto view = window->hitTest(window->convertPointFromScreen(screenPoint)); view; view = view->superview()) {
        auto scrollView = std::dynamic_pointer_cast<UIScrollView>(view);
        if (scrollView && scrollView->scrollByWheel(delta)) return scrollView;
    }
    return nullptr;
}

void PointerWheel::pinch(CGPoint screenPoint, CGFloat notches) {
    assertMainThread();
    UIApplication& application = UIApplication::sharedApplication();
    if (!left_) {
        centre_ = screenPoint;
        halfSpan_ = kPinchHalfSpan;
        left_ = application.beginTouch({centre_.x - halfSpan_, centre_.y});
        right_ = application.beginTouch({centre_.x + halfSpan_, centre_.y});
    }
    // Steps multiply, so opposite notches cancel out: two notches spread 50 to 60.5, and two back
    // return it to 50.
    halfSpan_ *= std::pow(kPinchStep, notches);
    application.moveTouch(left_, {centre_.x - halfSpan_, centre_.y});
    application.moveTouch(right_, {centre_.x + halfSpan_, centre_.y});
    if (rest_) rest_->invalidate();
    rest_ = RunLoop::main().performAfter(seconds(kPinchRest), [this] { endPinch(); });
}

void PointerWheel::endPinch() {
    if (rest_) rest_->invalidate();
    rest_.reset();
    if (!left_) return;
    UIApplication& application = UIApplication::sharedApplication();
    // The exchange clears left_ before the touch ends, so a nested endPinch returns early.
    application.endTouch(std::exchange(left_, nullptr));
    application.endTouch(std::exchange(right_, nullptr));
}

}  // namespace velora::platform::ui
