#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

enum class UIActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// A spinner: 37 points square in the large style, 20 otherwise. While
// stopped it is hidden unless hidesWhenStopped is off. While animating, its
// brightest spoke turns one of twelve steps every twelfth of a second of the
// run loop's clock, from the top (where it stands while stopped) clockwise.
// Each drawing while animating asks to be drawn again at the next step, so
// a spinner that is not drawn (hidden, or on no screen) wakes no one; shown
// again, it is drawn and goes on from where the clock stands. Main thread
// only.
class UIActivityIndicatorView : public UIView {
public:
    static constexpr int kSpokes = 12;

    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White);
    ~UIActivityIndicatorView() override;

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    // Resizes the spinner to the style's size.
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    bool isAnimating() const { return animating_; }
    // Starting again while animating changes nothing.
    void startAnimating();
    void stopAnimating();
    // The spoke that is brightest now: 0 at the top, counted clockwise.
    int leadingSpoke() const;
    // Twelve spokes fading around the circle; while animating the brightest
    // one turns a step every twelfth of a second on the run loop's clock,
    // and the next step is asked for.
    void drawRect(CGRect rect) override;

private:
    UIActivityIndicatorViewStyle style_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    TimePoint startedAt_;
    TimerRef stepTimer_;

    int stepsTaken() const;
    void askForNextStep();
};

}  // namespace velora::platform::ui
