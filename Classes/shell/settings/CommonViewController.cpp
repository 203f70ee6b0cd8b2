/*
 * Sets a patterned background on load and keeps at most one loading overlay, which loadProgressHUD
 * replaces and setProgressHUDHide removes.
 */
#include "Classes/shell/settings/CommonViewController.h"

#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

void CommonViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed(kBackgroundImage)));
}

void CommonViewController::loadProgressHUD() {
    setProgressHUDHide();
    progressHUD_ = ProgressHUD::showLoading(view(), kLoadingText);
}

void CommonViewController::setProgressHUDHide() {
    if (!progressHUD_) return;
    // Taken out of the view first: resetting the pointer alone would not remove it from the
    // screen.
    progressHUD_->removeFromSuperview();
    progressHUD_.reset();
}

bool CommonViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    // Upside-down portrait is refused too.
    return orientation == UIInterfaceOrientation::Portrait;
}

}  // namespace velora::app
