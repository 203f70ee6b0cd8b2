#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Recognises a finger held down for the minimum press duration (on the run
// loop's clock) without moving more than the allowable movement: Began then;
// Changed as it moves; Ended when it lifts. Lifting or moving away before
// the duration fails the gesture. See UIGestureRecognizer for the contract.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    CGFloat allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(CGFloat points) { allowableMovement_ = points; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

protected:
    void began(const UITouches& touches) override;
    void moved(const UITouches& touches) override;
    void ended(const UITouches& touches) override;
    void reset() override;

private:
    double minimumPressDuration_ = 0.5;
    CGFloat allowableMovement_ = 10;
    int touchesRequired_ = 1;
    TimerRef pressTimer_;

    void pressHeld();
};

}  // namespace velora::platform::ui
