// The settings sheet's bounce-in pop-up panel.

#include <numbers>

#include "Classes/shell/settings/SettingViewController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"

namespace velora::app {

namespace {

// The panel grows from 0.001 to 1.1 in 0.2 seconds, then goes to 0.9 and to 1 in 0.15 seconds
// each, half a second in all.
constexpr double kGrowSeconds = 0.2;
constexpr double kBounceSeconds = 0.15;
// Just above 0, because a transform scaled by 0 cannot be inverted.
constexpr CGFloat kStartScale = 0.001;
constexpr CGFloat kOvershootScale = 1.1;
constexpr CGFloat kUndershootScale = 0.9;

}  // namespace

// Both views must be set before showAlertView, which does nothing while either is null.
void SettingViewController::setAlertPanel(std::shared_ptr<UIView> panel, std::shared_ptr<UIView> panelSuperview) {
    mAlertView_ = std::move(panel);
    mAlertViewSuperView_ = std::move(panelSuperview);
}

// Setting a transform replaces the whole of the old one, so each animation step starts again from
// this rotation and adds its own scale. The 3π/2 turn ends at the same angle as -π/2.
CGAffineTransform SettingViewController::transformForOrientation() {
    switch (UIApplication::sharedApplication().statusBarOrientation()) {
    case UIInterfaceOrientation::PortraitUpsideDown:
        return CGAffineTransform::makeRotation(-std::numbers::pi);
    case UIInterfaceOrientation::LandscapeRight:
        return CGAffineTransform::makeRotation(std::numbers::pi / 2);
    case UIInterfaceOrientation::LandscapeLeft:
        return CGAffineTransform::makeRotation(3 * std::numbers::pi / 2);
    default:
        return CGAffineTransform::identity();
    }
}

void SettingViewController::showAlertView() {
    // An existing window means the panel is already up; further calls are ignored until
    // alertViewIsRemoved drops it.
    if (mTempFullscreenWindow_ || !mAlertView_ || !mAlertViewSuperView_) return;
    mTempFullscreenWindow_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    mTempFullscreenWindow_->setWindowLevel(UIWindowLevelStatusBar);
    mTempFullscreenWindow_->setBackgroundColor(UIColor::clearColor());
    mAlertViewSuperView_->setAlpha(0);
    mAlertViewSuperView_->setFrame(mTempFullscreenWindow_->bounds());
    mTempFullscreenWindow_->addSubview(mAlertViewSuperView_);
    mTempFullscreenWindow_->makeKeyAndVisible();
    // Set outside the animation, so that the growth has this tiny size as its starting point.
    mAlertView_->setTransform(transformForOrientation().scaled(kStartScale, kStartScale));
    // The animation block runs during the call and can use this directly; the completion runs
    // later, when the screen may be gone, and therefore holds it weakly.
    std::weak_ptr<SettingViewController> self = weakSelf();
    UIView::animateWithDuration(
        kGrowSeconds,
        [this] {
            mAlertView_->setTransform(transformForOrientation().scaled(kOvershootScale, kOvershootScale));
            mAlertViewSuperView_->setAlpha(1);
        },
        [self](bool) {
            if (auto screen = self.lock()) screen->bounce1AnimationStopped();
        });
}

// Animates to one scale and then calls the given method, which is how the bounce steps are
// chained; a null method ends the chain.
void SettingViewController::animatePanel(double seconds, CGFloat scale, void (SettingViewController::*next)()) {
    if (!mAlertView_) return;
    std::weak_ptr<SettingViewController> self = weakSelf();
    UIView::animateWithDuration(
        seconds, [this, scale] { mAlertView_->setTransform(transformForOrientation().scaled(scale, scale)); },
        [self, next](bool) {
            if (auto screen = self.lock(); screen && next) ((*screen).*next)();
        });
}

void SettingViewController::bounce1AnimationStopped() {
    animatePanel(kBounceSeconds, kUndershootScale, &SettingViewController::bounce2AnimationStopped);
}

void SettingViewController::bounce2AnimationStopped() { animatePanel(kBounceSeconds, 1, nullptr); }

// Only fades the panel out. The window has to stay until the fade ends, so alertViewIsRemoved does
// the removal from the completion.
void SettingViewController::dismissAlertView() {
    if (!mAlertViewSuperView_) return;
    std::weak_ptr<SettingViewController> self = weakSelf();
    UIView::animateWithDuration(
        kBounceSeconds, [this] { mAlertViewSuperView_->setAlpha(0); },
        [self](bool) {
            if (auto screen = self.lock()) screen->alertViewIsRemoved();
        });
}

void SettingViewController::alertViewIsRemoved() {
    if (mAlertViewSuperView_) mAlertViewSuperView_->removeFromSuperview();
    // Dropping the window also lets showAlertView work again.
    mTempFullscreenWindow_.reset();
}

}  // namespace velora::app
