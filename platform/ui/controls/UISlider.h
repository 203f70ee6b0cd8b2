#pragma once

#include <map>

#include "platform/ui/controls/UIControl.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A value between a minimum and a maximum, chosen by dragging a thumb along
// a track across the slider's width. A touch that begins on the thumb moves
// the value with the finger; a continuous slider sends ValueChanged at each
// change, another once when the finger lifts (before TouchUpInside or
// TouchUpOutside). Setting the value by program sends nothing. Main thread only.
class UISlider : public UIControl {
public:
    static constexpr CGFloat kThumbWidth = 23;

    explicit UISlider(CGRect frame = {});

    float value() const { return value_; }
    // Kept between the minimum and the maximum.
    void setValue(float value, bool animated = false);
    float minimumValue() const { return minimumValue_; }
    void setMinimumValue(float value);
    float maximumValue() const { return maximumValue_; }
    void setMaximumValue(float value);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    void setThumbImage(UIImageRef image, UIControlState state) {
        thumbImages_[state] = std::move(image);
        setNeedsDisplay();
    }
    UIImageRef thumbImageForState(UIControlState state) const;
    void setMinimumTrackImage(UIImageRef image, UIControlState state) {
        minimumTrackImages_[state] = std::move(image);
        setNeedsDisplay();
    }
    UIImageRef minimumTrackImageForState(UIControlState state) const;
    void setMaximumTrackImage(UIImageRef image, UIControlState state) {
        maximumTrackImages_[state] = std::move(image);
        setNeedsDisplay();
    }
    UIImageRef maximumTrackImageForState(UIControlState state) const;

    // Where the thumb's centre stands for a value, in the slider's coordinates.
    CGPoint thumbCenterForValue(float value) const;
    // The track, blue (or the minimum track picture) up to the thumb and
    // white (or the maximum track picture) after it, and the thumb.
    void drawRect(CGRect rect) override;

protected:
    void beginTracking(const UITouch& touch) override;
    void continueTracking(const UITouch& touch) override;
    void endTracking(const UITouch& touch) override;

private:
    std::map<UIControlState, UIImageRef> thumbImages_;
    std::map<UIControlState, UIImageRef> minimumTrackImages_;
    std::map<UIControlState, UIImageRef> maximumTrackImages_;
    float value_ = 0;
    float minimumValue_ = 0;
    float maximumValue_ = 1;
    float valueAtTouchDown_ = 0;
    CGFloat touchDownX_ = 0;
    bool continuous_ = true;
    bool draggingThumb_ = false;
    bool changedWhileTracking_ = false;

    CGFloat trackLength() const;
};

}  // namespace velora::platform::ui
