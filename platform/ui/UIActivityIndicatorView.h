#pragma once

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

enum class UIActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// A spinner: 37 points square in the large style, 20 otherwise. While
// stopped it is hidden unless hidesWhenStopped is off. Main thread only.
class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    // Resizes the spinner to the style's size.
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    bool isAnimating() const { return animating_; }
    void startAnimating();
    void stopAnimating();
    // Twelve spokes fading around the circle; while animating the brightest
    // one turns a step every twelfth of a second on the run loop's clock.
    void drawRect(CGRect rect) override;

private:
    UIActivityIndicatorViewStyle style_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace velora::platform::ui
