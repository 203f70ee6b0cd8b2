#pragma once

#include <memory>

#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A pop-up panel that bounces in over the screen, in a window of its own at
// the status bar's level, and fades away: the panel grows past its size,
// shrinks below it and settles, turned with the status bar. An animation
// that ends after this is gone does nothing. Make it with std::make_shared.
// Main thread only.
class BouncePanel : public std::enable_shared_from_this<BouncePanel> {
public:
    static constexpr double kGrowSeconds = 0.2;
    static constexpr double kBounceSeconds = 0.15;

    // The turn of the status bar's orientation.
    static CGAffineTransform transformForOrientation();

    // The panel, inside the view that fills the window.
    void setPanel(std::shared_ptr<UIView> panel, std::shared_ptr<UIView> panelSuperview);
    // Nothing while shown, or without a panel.
    void show();
    void bounce1AnimationStopped();
    void bounce2AnimationStopped();
    void dismiss();
    // The panel out of the window, the window gone.
    void removed();
    // Null unless shown.
    const std::shared_ptr<UIWindow>& window() const { return window_; }

private:
    void animatePanel(double seconds, CGFloat scale, void (BouncePanel::*next)());

    std::shared_ptr<UIView> panel_;
    std::shared_ptr<UIView> panelSuperview_;
    std::shared_ptr<UIWindow> window_;
};

}  // namespace velora::app
