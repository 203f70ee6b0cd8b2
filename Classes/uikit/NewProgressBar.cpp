/*
 * Moves the shown value towards the target one timer step at a time. A changed target starts the
 * timer, and the step that arrives ends it.
 */
#include "Classes/uikit/NewProgressBar.h"

#include <algorithm>

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

TitledProgressPanel::Style barStyle(TitledProgressPanel::Style style) {
    style.redrawsOnTexts = true;
    style.redrawsOnCurrentValue = true;
    return style;
}

}  // namespace

NewProgressBar::NewProgressBar(CGRect frame) : TitledProgressPanel(frame, barStyle(usedSpaceStyle())) {}

std::shared_ptr<NewProgressBar> NewProgressBar::create(CGRect frame) {
    auto bar = std::make_shared<NewProgressBar>(frame);
    bar->refreshSelf();
    return bar;
}

NewProgressBar::~NewProgressBar() {
    if (timer_) timer_->invalidate();
}

void NewProgressBar::refreshSelf() {
    if (!timer_) timer_ = startStepTimer();
}

void NewProgressBar::targetChanged() {
    if (presentValue() != currentValue()) refreshSelf();
}

// The step that reaches the target is the last.
void NewProgressBar::reloadData1() {
    // The smaller of the two wins: from 10 to 10.8 the steps give 10.5, then 10.8, while a target
    // of 4 is taken at once.
    const float next = std::min(presentValue() + kStep, currentValue());
    setPresentValue(next);
    if (next != currentValue() || !timer_) return;
    timer_->invalidate();
    timer_.reset();
}

}  // namespace velora::app
