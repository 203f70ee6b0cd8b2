#include "Classes/uikit/NewProgress_ipad.h"

#include "Classes/Namespace.h"

namespace velora::app {

NewProgress_ipad::NewProgress_ipad(CGRect frame)
    : TitledProgressPanel(frame, usedSpaceStyle()) {}

NewProgress_ipad::~NewProgress_ipad() {
    if (timer_) timer_->invalidate();
}

void NewProgress_ipad::setTargetValue(float fraction) {
    setTarget(fraction * 100);
    setPresentValue(fraction * 100);
    setNeedsDisplay();
    if (!timer_) timer_ = startStepTimer();
}

void NewProgress_ipad::startProgressAnimate(bool fromFull) {
    if (timer_) return;
    setPresentValue(fromFull ? 100 : 0);
    timer_ = startStepTimer();
}

void NewProgress_ipad::refreshSelf() { startStepTimer(); }

// Counting up, the timer runs on at the target to follow it: a step that
// moves nothing draws nothing, so a still bar costs no frames.
void NewProgress_ipad::reloadData1() {
    const float shown = presentValue();
    if (isRemember_) {
        setPresentValue(presentValue() - kStep);
        if (presentValue() <= currentValue()) {
            setPresentValue(currentValue());
            stopTimer();
        }
    } else {
        setPresentValue(presentValue() + kStep);
        if (presentValue() >= currentValue()) {
            setPresentValue(currentValue());
            if (isFinsh()) stopTimer();
        }
    }
    if (presentValue() != shown) setNeedsDisplay();
}

void NewProgress_ipad::stopTimer() {
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
}

}  // namespace velora::app
