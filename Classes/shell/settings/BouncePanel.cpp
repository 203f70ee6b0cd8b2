/*
 * Shows a panel in its own window through a chain of animations, each started by the completion of
 * the one before. show grows the panel, the two bounce methods shrink and settle it, and dismiss
 * fades it before removed drops the window. The window pointer doubles as the mark that the panel
 * is shown. setPanel has to come before show.
 */
#include "Classes/shell/settings/BouncePanel.h"

#include <numbers>
#include <utility>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// The scales run 0.001, 1.1, 0.9 and 1, over 0.2 + 0.15 + 0.15 = 0.5 seconds. The start is not 0,
// since a transform scaled to zero has no inverse.
constexpr CGFloat kStartScale = 0.001;
constexpr CGFloat kOvershootScale = 1.1;
constexpr CGFloat kUndershootScale = 0.9;

}  // namespace

void BouncePanel::setPanel(std::shared_ptr<UIView> panel, std::shared_ptr<UIView> panelSuperview) {
    panel_ = std::move(panel);
    panelSuperview_ = std::move(panelSuperview);
}

// Portrait and unknown orientations get no turn. LandscapeLeft's 270 degrees end in the same
// position as a quarter turn the other way.
CGAffineTransform BouncePanel::transformForOrientation() {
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

void BouncePanel::show() {
    // The window stays until removed runs, so a call during the fade-out does nothing either.
    if (window_ || !panel_ || !panelSuperview_) return;
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window_->setWindowLevel(UIWindowLevelStatusBar);
    window_->setBackgroundColor(UIColor::clearColor());
    // The starting state, transparent here and tiny below, has to be set before the animation,
    // which runs from it to the overshoot and full opacity.
    panelSuperview_->setAlpha(0);
    panelSuperview_->setFrame(window_->bounds());
    window_->addSubview(panelSuperview_);
    window_->makeKeyAndVisible();
    panel_->setTransform(transformForOrientation().scaled(kStartScale, kStartScale));
    // The completion holds the panel weakly, so a running animation does not prolong its life.
    const std::weak_ptr<BouncePanel> self = weak_from_this();
    UIView::animateWithDuration(
        kGrowSeconds,
        [this] {
            panel_->setTransform(transformForOrientation().scaled(kOvershootScale, kOvershootScale));
            panelSuperview_->setAlpha(1);
        },
        [self](bool) {
            if (auto panel = self.lock()) panel->bounce1AnimationStopped();
        });
}

// The orientation is read again for each stage, so a turn of the status bar between stages is
// taken up by the next. A null next ends the chain.
void BouncePanel::animatePanel(double seconds, CGFloat scale, void (BouncePanel::*next)()) {
    if (!panel_) return;
    const std::weak_ptr<BouncePanel> self = weak_from_this();
    UIView::animateWithDuration(
        seconds, [this, scale] { panel_->setTransform(transformForOrientation().scaled(scale, scale)); },
        [self, next](bool) {
            if (auto panel = self.lock(); panel && next) ((*panel).*next)();
        });
}

void BouncePanel::bounce1AnimationStopped() {
    animatePanel(kBounceSeconds, kUndershootScale, &BouncePanel::bounce2AnimationStopped);
}

void BouncePanel::bounce2AnimationStopped() { animatePanel(kBounceSeconds, 1, nullptr); }

void BouncePanel::dismiss() {
    if (!panelSuperview_) return;
    const std::weak_ptr<BouncePanel> self = weak_from_this();
    UIView::animateWithDuration(
        kBounceSeconds, [this] { panelSuperview_->setAlpha(0); },
        [self](bool) {
            if (auto panel = self.lock()) panel->removed();
        });
}

void BouncePanel::removed() {
    // Only the window is released; the panel and its superview stay set, so show can be called
    // again without setPanel.
    if (panelSuperview_) panelSuperview_->removeFromSuperview();
    window_.reset();
}

}  // namespace velora::app
