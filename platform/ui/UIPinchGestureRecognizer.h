#pragma once

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Recognises two fingers moving apart or together: begins once their
// distance has changed by more than kHysteresis points, changes with every
// move and ends when a finger lifts. The scale is the distance now over the
// distance when both fingers were down. See UIGestureRecognizer for the
// contract.
class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat kHysteresis = 8;

    using UIGestureRecognizer::UIGestureRecognizer;

    CGFloat scale() const { return scale_; }

protected:
    void began(const UITouches& touches) override;
    void moved(const UITouches& touches) override;
    void ended(const UITouches& touches) override;
    void reset() override;

private:
    CGFloat startDistance_ = 0;
    CGFloat scale_ = 1;

    CGFloat distance() const;
};

}  // namespace velora::platform::ui
