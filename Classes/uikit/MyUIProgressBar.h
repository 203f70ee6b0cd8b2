#pragma once

#include <atomic>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A glossy capsule bar: a two-tone track inset 2 points with its outline,
// and a two-tone fill inset 4 points whose length is the value's share of
// the width. Every setter redraws. Main thread only; the three values may be
// read from any thread.
class MyUIProgressBar : public UIView {
public:
    explicit MyUIProgressBar(CGRect frame = {});

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    float currentValue() const { return currentValue_; }
    void setMinValue(float value);
    void setMaxValue(float value);
    void setCurrentValue(float value);
    const UIColor& lineColor() const { return lineColor_; }
    const UIColor& progressColor() const { return progressColor_; }
    const UIColor& progressRemainingColor() const { return progressRemainingColor_; }
    void setLineColor(UIColor color);
    void setProgressColor(UIColor color);
    void setProgressRemainingColor(UIColor color);
    void setNewRect(CGRect rect);

    void drawRect(CGRect rect) override;

private:
    std::atomic<float> minValue_ = 0;
    std::atomic<float> maxValue_ = 1;
    std::atomic<float> currentValue_ = 0;
    UIColor lineColor_ = UIColor::whiteColor();
    UIColor progressColor_ = UIColor::darkGrayColor();
    UIColor progressRemainingColor_ = UIColor::lightGrayColor();

    void drawTrack(GraphicsContext& context) const;
    void drawFill(GraphicsContext& context) const;
};

}  // namespace velora::app
