#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Recognises taps: the required number of fingers touch down and lift
// without moving more than 10 points, the required number of times, each tap
// following the last within 0.35 s. Recognised (Ended) when the last finger
// of the last tap lifts. See UIGestureRecognizer for the contract.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat kAllowableMovement = 10;
    static constexpr double kNextTapWithin = 0.35;

    using UIGestureRecognizer::UIGestureRecognizer;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

protected:
    void began(const UITouches& touches) override;
    void moved(const UITouches& touches) override;
    void ended(const UITouches& touches) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    std::size_t fingers_ = 0;  // the most fingers down at once in this tap
    TimerRef nextTapTimer_;
};

}  // namespace velora::platform::ui
