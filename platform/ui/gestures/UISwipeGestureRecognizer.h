#pragma once

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The directions a swipe may go; a mask of these bits.
using UISwipeGestureRecognizerDirection = unsigned;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionRight = 1u << 0;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionLeft = 1u << 1;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionUp = 1u << 2;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionDown = 1u << 3;

// Recognises a swipe of one finger: recognised (Ended) as soon as it has
// moved kMinimumDistance points in one of its directions while straying
// less than half as far across it; fails on a move the other way or on
// lifting first. See UIGestureRecognizer for the contract.
class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat kMinimumDistance = 30;

    using UIGestureRecognizer::UIGestureRecognizer;

    UISwipeGestureRecognizerDirection direction() const { return direction_; }
    void setDirection(UISwipeGestureRecognizerDirection direction) { direction_ = direction; }
    // Where the swipe started, in `view`'s coordinates (the window's for null).
    CGPoint startLocationInView(const UIView* view) const;

protected:
    void began(const UITouches& touches) override;
    void moved(const UITouches& touches) override;
    void ended(const UITouches& touches) override;

private:
    UISwipeGestureRecognizerDirection direction_ = UISwipeGestureRecognizerDirectionRight;
    CGPoint start_;
};

}  // namespace velora::platform::ui
