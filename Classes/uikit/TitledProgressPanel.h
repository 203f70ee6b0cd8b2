#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the self-drawn progress panels share: a rounded bar inset by 2 points
// with outline, track and done part, the percentage, title, message, date,
// track title and icon drawn around it, the press shading of a long press,
// and the shown value that an animation moves towards the target.
//
// The value is in the range's units (0 to 100 as the owners set it); the
// drawing clamps the shown value into the range and draws a value below 1
// other than 0 as 1. The animation timers run on the main run loop and hold
// their panel weakly, so a panel that goes stops its timer. Main thread only,
// except the atomic flags (typeTag, isFinsh).
class TitledProgressPanel : public UIView {
public:
    static constexpr double kStepSeconds = 0.02;
    static constexpr double kMinimumPressSeconds = 0.001;
    // The percentage: a deep blue that reads 4.5:1 over the track and the done part.
    static constexpr const char* kScaleColor = "0B4A80";

    // What the panels draw and redraw differently.
    struct Style {
        UIColor messageColor;
        CGFloat messageMinimumSize;
        CGFloat dateSize;
        CGPoint datePoint;
        bool redrawsOnConfiguration;
        bool redrawsOnTexts;
        bool redrawsOnCurrentValue;
    };

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    float currentValue() const { return currentValue_; }
    float presentValue() const { return presentValue_; }
    float radius() const { return radius_; }
    void setMinValue(float value);
    void setMaxValue(float value);
    void setRadius(float radius);
    void setNewRect(CGRect rect);
    // A fraction: the target becomes 100 once finished, else fraction × 100;
    // 0 also puts the shown value back to 0.
    void setCurrentValue(float fraction);

    const UIColor& lineColor() const { return lineColor_; }
    const UIColor& progressRemainingColor() const { return progressRemainingColor_; }
    const UIColor& progressColor() const { return progressColor_; }
    void setLineColor(UIColor color);
    void setProgressRemainingColor(UIColor color);
    void setProgressColor(UIColor color);

    const std::string& titleStr() const { return titleStr_; }
    const std::string& messageStr() const { return messageStr_; }
    const std::string& time1() const { return time1_; }
    const std::string& time2() const { return time2_; }
    // The percentage text of the last drawing.
    const std::string& scale() const { return scale_; }
    const UIImageRef& iconImage() const { return iconImage_; }
    const std::string& musicName() const { return musicName_; }
    void setTitle(std::string title, std::string message);
    void setMyMusicTitle(std::string title);
    void setbackUpData(std::string date);
    void setIconImg(UIImageRef icon);

    int typeTag() const { return typeTag_; }
    void setTypeTag(int tag) { typeTag_ = tag; }
    bool isFinsh() const { return isFinsh_; }
    void setIsFinsh(bool finished) { isFinsh_ = finished; }
    bool click() const { return click_; }

    // YES adds a long press of 0.001 s that shades the panel while held.
    void setClickType(bool clickable);
    void longPressGetImage(UIGestureRecognizer& recognizer);

    // One animation step.
    virtual void reloadData1() = 0;

    void drawRect(CGRect rect) override;

protected:
    TitledProgressPanel(CGRect frame, Style style);
    // The used-space bar's look (grey message, date in 9 points at (190, 40)),
    // redrawn on every configuration change.
    static Style usedSpaceStyle();

    // Redraws when the shown value changes: the drawing follows nothing else
    // of the value, so a still bar costs no frames.
    void setPresentValue(float value);
    void setTarget(float value) { currentValue_ = value; }
    // A repeating step timer on the main run loop that holds the panel weakly.
    TimerRef startStepTimer();
    // After a press ends: the owner's hook (the contacts tile tells its delegate).
    virtual void pressEnded() {}
    // After setCurrentValue: the owner's hook (the mini player's bar follows).
    virtual void targetChanged() {}

private:
    Style style_;
    float minValue_ = 0;
    float maxValue_ = 1.0f;
    float currentValue_ = 0;
    float presentValue_ = 0;
    UIColor lineColor_ = UIColor::whiteColor();
    UIColor progressRemainingColor_ = UIColor::whiteColor();
    UIColor progressColor_ = UIColor::darkGrayColor();
    std::string titleStr_;
    std::string messageStr_;
    std::string time1_;
    std::string time2_;
    std::string scale_;
    UIImageRef iconImage_;
    bool click_ = false;
    std::atomic<int> typeTag_ = 0;
    std::atomic<bool> isFinsh_ = false;
    std::string musicName_;
    float radius_ = 0;

    void configurationChanged();
    void textsChanged();
    void addRoundedBar(GraphicsContext& context, CGFloat startY) const;
    void addDonePart(GraphicsContext& context, CGFloat width, CGFloat height) const;
    void clampPresentValue();
    void drawTexts() const;
};

}  // namespace velora::app
