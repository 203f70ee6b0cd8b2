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

void NewProgressBar::reloadData1() { setPresentValue(std::min(presentValue() + kStep, currentValue())); }

}  // namespace velora::app
