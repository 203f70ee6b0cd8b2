#pragma once

#include <memory>

#include "platform/foundation/Timer.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A desktop pointer's wheel, as a window hands it on. A turn scrolls the
// scroll view under the pointer: the innermost one that scrolls along the
// turn (UIScrollView::scrollByWheel). A pinch turn (Ctrl held) pinches at
// the pointer: two fingers touch down either side of it, and each notch
// moves them apart (or together) by kPinchStep, so that whatever takes
// pinches there (a zooming scroll view, a pinch recogniser) follows them;
// they lift at endPinch (Ctrl let go) or after kPinchRest of the run loop's
// clock without a notch. Alerts and sheets take no wheel. Main thread only.
class PointerWheel {
public:
    static constexpr CGFloat kPointsPerNotch = 40;
    static constexpr CGFloat kPinchStep = 1.1;
    static constexpr CGFloat kPinchHalfSpan = 50;
    static constexpr double kPinchRest = 0.3;

    PointerWheel() = default;
    // A pinch under way ends.
    ~PointerWheel();
    PointerWheel(const PointerWheel&) = delete;
    PointerWheel& operator=(const PointerWheel&) = delete;

    // Notches down and right are positive (the content moves up and left).
    // Answers the scroll view that moved, null when none did.
    std::shared_ptr<UIScrollView> scroll(CGPoint screenPoint, CGPoint notches);
    // Positive notches spread the fingers (zoom in).
    void pinch(CGPoint screenPoint, CGFloat notches);
    void endPinch();
    bool isPinching() const { return left_ != nullptr; }

private:
    std::shared_ptr<UITouch> left_;
    std::shared_ptr<UITouch> right_;
    CGPoint centre_;
    CGFloat halfSpan_ = kPinchHalfSpan;
    TimerRef rest_;
};

}  // namespace velora::platform::ui
