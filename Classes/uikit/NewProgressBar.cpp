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

void NewProgressBar::refreshSelf() { startStepTimer(); }

// The timer runs as long as the bar lives: a step that moves nothing draws
// nothing, so a still bar costs no frames.
void NewProgressBar::reloadData1() {
    const float next = std::min(presentValue() + kStep, currentValue());
    if (next == presentValue()) return;
    setPresentValue(next);
    setNeedsDisplay();
}

}  // namespace velora::app
