#include "Classes/uikit/NewProgress_ipad.h"

#include <algorithm>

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
    if (!timer_) timer_ = startStepTimer();
}

void NewProgress_ipad::startProgressAnimate(bool fromFull) {
    if (timer_) return;
    setPresentValue(fromFull ? 100 : 0);
    timer_ = startStepTimer();
}

void NewProgress_ipad::refreshSelf() { startStepTimer(); }

// Each step moves the shown value straight to where it ends, so that a bar
// counting up, whose timer runs on at the target to follow it, draws nothing
// while it stands there.
void NewProgress_ipad::reloadData1() {
    if (isRemember_) {
        setPresentValue(std::max(presentValue() - kStep, currentValue()));
        if (presentValue() <= currentValue()) stopTimer();
    } else {
        setPresentValue(std::min(presentValue() + kStep, currentValue()));
        if (presentValue() >= currentValue() && isFinsh()) stopTimer();
    }
}

void NewProgress_ipad::stopTimer() {
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
}

}  // namespace velora::app
