/*
 * Drives one ProgressHUD for the whole process: each call sets it up, puts it into a host view and
 * shows or hides it, so callers overwrite one another's text and mode.
 */
#include "Classes/cloudtree/YBProgressShow.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"

namespace velora::app {

YBProgressShow::YBProgressShow() : progressHUD_(std::make_shared<ProgressHUD>(UIScreen::mainScreen().bounds())) {}

YBProgressShow& YBProgressShow::defaultProgress() {
    // Allocated once and never deleted, so no static destructor can tear the overlay down while
    // exit code still uses it.
    static YBProgressShow* shared = new YBProgressShow();
    return *shared;
}

void YBProgressShow::showText(const std::string& text, std::int32_t mode, bool enableTouch) {
    progressHUD_->setLabelText(text);
    progressHUD_->setMode(mode);
    // Inverted on purpose: an overlay that accepts interaction catches the touches, one that
    // refuses it lets them through.
    progressHUD_->setUserInteractionEnabled(!enableTouch);
    // Without a root view the overlay keeps its former host, if it had one.
    if (auto root = applicationRootView()) root->addSubview(progressHUD_);
    progressHUD_->show(true);
}

void YBProgressShow::showTextHideAfterDelayTime(const std::string& text, std::int32_t mode, bool enableTouch,
                                                float delay) {
    showText(text, mode, enableTouch);
    progressHUD_->hideAfterDelay(true, delay);
}

void YBProgressShow::showInView(const std::shared_ptr<UIView>& view) {
    if (view) view->addSubview(progressHUD_);
    progressHUD_->show(true);
}

void YBProgressShow::hide() { progressHUD_->hide(true); }

// Null as soon as the delegate, window or root controller is missing.
std::shared_ptr<UIView> YBProgressShow::applicationRootView() {
    const auto delegate = UIApplication::sharedApplication().delegate();
    const auto window = delegate ? delegate->window() : nullptr;
    const auto root = window ? window->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

}  // namespace velora::app
