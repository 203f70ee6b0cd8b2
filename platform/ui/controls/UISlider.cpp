/*
 * Maps a value to a thumb position along the track and a finger's movement back to a value. Value
 * changes go through setValue, which clamps and redraws. A drag runs from beginTracking, which
 * records where value and finger started, through continueTracking, which works out the value from
 * that start, to endTracking, which sends the single event of a slider that is not continuous.
 * Drawing uses the same thumb position as hit testing, so the two agree.
 */
#include "platform/ui/controls/UISlider.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Format.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Looks for the exact state mask, then for the normal state. Highlighted and selected together
// match only an image stored under both bits, not one stored for either. A null image stored for a
// state is returned as it is, without falling back, and drawRect then uses the built-in look.
UIImageRef imageFor(const std::map<UIControlState, UIImageRef>& images, UIControlState state) {
    if (auto found = images.find(state); found != images.end()) return found->second;
    if (auto normal = images.find(UIControlStateNormal); normal != images.end()) return normal->second;
    return nullptr;
}

// The base views read one as its value.
[[maybe_unused]] const bool kSliderReadAsText = [] {
    ViewText::addReaderOf<UISlider>([](const UISlider& slider) { return format("%g", slider.value()); });
    return true;
}();

}  // namespace

UISlider::UISlider(CGRect frame) : UIControl(frame) {}

void UISlider::setValue(float value, bool /*animated*/) {
    // The max keeps the bounds in order while the minimum is above the maximum. Raising the
    // minimum to 5 with the maximum still 1 gives the value 5, which stays when the maximum is
    // then set to 10.
    value_ = std::clamp(value, minimumValue_, std::max(minimumValue_, maximumValue_));
    setNeedsDisplay();
}

void UISlider::setMinimumValue(float value) {
    minimumValue_ = value;
    setValue(value_);
}

void UISlider::setMaximumValue(float value) {
    maximumValue_ = value;
    setValue(value_);
}

UIImageRef UISlider::thumbImageForState(UIControlState state) const { return imageFor(thumbImages_, state); }

UIImageRef UISlider::minimumTrackImageForState(UIControlState state) const {
    return imageFor(minimumTrackImages_, state);
}

UIImageRef UISlider::maximumTrackImageForState(UIControlState state) const {
    return imageFor(maximumTrackImages_, state);
}

// The thumb's centre stops half a thumb short of each end, so a slider 123 wide has 100 points of
// travel.
CGFloat UISlider::trackLength() const { return std::max<CGFloat>(bounds().size.width - kThumbWidth, 0); }

CGPoint UISlider::thumbCenterForValue(float value) const {
    const float range = maximumValue_ - minimumValue_;
    // The test avoids a division by zero and also keeps reversed bounds away from std::clamp. With
    // 100 points of travel and a range of 0 to 1, the value 0.25 puts the centre 11.5 + 25 = 36.5
    // from the left edge.
    const CGFloat fraction = range > 0 ? (std::clamp(value, minimumValue_, maximumValue_) - minimumValue_) / range : 0;
    return {bounds().origin.x + kThumbWidth / 2 + fraction * trackLength(), CGRectGetMidY(bounds())};
}

void UISlider::beginTracking(const UITouch& touch) {
    const CGPoint location = touch.locationInView(this);
    // The thumb is easier to hit than it is wide, as on the platform.
    draggingThumb_ = std::abs(location.x - thumbCenterForValue(value_).x) <= 22;
    // Moves are measured from this fixed start rather than from the last step, so a finger that
    // runs past an end and comes back meets the thumb at the same offset as before.
    valueAtTouchDown_ = value_;
    touchDownX_ = location.x;
    changedWhileTracking_ = false;
}

void UISlider::continueTracking(const UITouch& touch) {
    if (!draggingThumb_ || trackLength() <= 0) return;
    const CGFloat moved = touch.locationInView(this).x - touchDownX_;
    const float before = value_;
    // With 100 points of travel and a range of 0 to 10, a drag of 50 points from the value 2 gives
    // 7.
    setValue(valueAtTouchDown_ + static_cast<float>(moved / trackLength()) * (maximumValue_ - minimumValue_));
    // A thumb held at a limit sends nothing while the finger goes on past it.
    if (value_ == before) return;
    changedWhileTracking_ = true;
    if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::endTracking(const UITouch& /*touch*/) {
    // The flag records any change along the way, so the event is sent even if the drag finishes on
    // the value it began with.
    if (draggingThumb_ && changedWhileTracking_ && !continuous_) {
        sendActionsForControlEvents(UIControlEventValueChanged);
    }
    draggingThumb_ = false;
}

namespace {
constexpr CGFloat kTrackHeight = 9;
}  // namespace

void UISlider::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    const CGPoint thumb = thumbCenterForValue(value_);
    const UIControlState now = state();
    const CGFloat trackTop = CGRectGetMidY(bounds) - kTrackHeight / 2;
    const CGRect minimumPart{{bounds.origin.x, trackTop}, {thumb.x - bounds.origin.x, kTrackHeight}};
    const CGRect maximumPart{{thumb.x, trackTop}, {CGRectGetMaxX(bounds) - thumb.x, kTrackHeight}};
    const CGRect track{{bounds.origin.x, trackTop}, {bounds.size.width, kTrackHeight}};
    constexpr CGFloat radius = kTrackHeight / 2;

    if (UIImageRef image = maximumTrackImageForState(now)) {
        image->drawInRect(maximumPart);
    } else {
        context->saveGState();
        // Both parts draw the whole rounded track and clip it at the thumb's centre, which rounds
        // the outer ends and leaves a straight join beneath the thumb.
        context->clipToRect(maximumPart);
        ControlAppearance::fillRoundedRectGradient(*context, track, radius, Color::white(0.85), Color::white(1));
        ControlAppearance::strokeRoundedRect(*context, track, radius, ControlAppearance::edge());
        context->restoreGState();
    }
    if (UIImageRef image = minimumTrackImageForState(now)) {
        image->drawInRect(minimumPart);
    } else {
        context->saveGState();
        context->clipToRect(minimumPart);
        ControlAppearance::fillRoundedRectGradient(*context, track, radius, ControlAppearance::tint(),
                                                   ControlAppearance::lightTint());
        context->restoreGState();
    }
    if (UIImageRef image = thumbImageForState(now)) {
        const CGSize size = image->size();
        image->drawInRect({{thumb.x - size.width / 2, thumb.y - size.height / 2}, size});
    } else {
        ControlAppearance::drawKnob(*context, thumb, kThumbWidth / 2 - 1, isHighlighted());
    }
}

}  // namespace velora::platform::ui
