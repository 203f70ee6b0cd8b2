#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Recognises a drag: begins once a finger has moved more than kHysteresis
// points from where it touched down (and the recogniser's own check of the
// translation agrees, else it fails), changes with every move and ends when
// the finger lifts. The translation runs from where the gesture began to
// be tracked; the velocity, in points per second, is that of the last move
// on the clock (zero for moves without time between them). It does not
// begin while two fingers are down (a pinch). See UIGestureRecognizer for
// the contract.
class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat kHysteresis = 10;

    using UIGestureRecognizer::UIGestureRecognizer;

    // In the coordinates of `view` (the window's for null).
    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    CGPoint velocityInView(const UIView* view) const;

protected:
    // Whether the gesture may begin with this translation (window
    // coordinates); a subclass narrows it to the directions it follows.
    virtual bool mayBeginWithTranslation(CGPoint /*translation*/) const { return true; }

    void began(const UITouches& touches) override;
    void moved(const UITouches& touches) override;
    void ended(const UITouches& touches) override;
    void reset() override;

private:
    CGPoint start_;
    CGPoint last_;
    TimePoint lastTime_{};
    CGPoint velocity_;
};

}  // namespace velora::platform::ui
