#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/controls/UIControl.h"
#include "platform/ui/UIImageView.h"
#include "Classes/uikit/CustomUISwitchDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A 290 × 33 switch of two pictures: a thumb ("butCloud.png" on,
// "butLocal.png" off) sliding over "butBg.png". A tap flips it at once and
// slides the thumb (0.1 s to the middle, then 0.2 s to its end); a tap made
// while a slide runs gives one more flip after it, so every tap flips once,
// in turn, and the delegate hears of each flip when its slide ends.
// Main thread only.
class CustomUISwitch : public UIControl {
public:
    static constexpr CGSize kSize{290, 33};
    static constexpr CGFloat kOnX = 0;
    static constexpr CGFloat kMiddleX = 71;
    static constexpr CGFloat kOffX = 141;
    static constexpr double kToMiddleSeconds = 0.1;
    static constexpr double kToEndSeconds = 0.2;
    static constexpr const char* kBackgroundImage = "butBg.png";
    static constexpr const char* kOnImage = "butCloud.png";
    static constexpr const char* kOffImage = "butLocal.png";

    // Make it with initWithFrame: the tap target needs the shared pointer.
    static std::shared_ptr<CustomUISwitch> initWithFrame(CGRect frame);
    explicit CustomUISwitch(CGRect frame);

    bool isOn() const { return on_; }
    // Stores the state without drawing it.
    void setOn(bool on) { on_ = on; }
    // Draws the thumb for the stored state, without a slide; the arguments
    // change nothing.
    void setOn(bool on, bool animated);
    void toggle();
    void setDelegate(std::weak_ptr<CustomUISwitchDelegate> delegate) { delegate_ = std::move(delegate); }

    std::int32_t hitCount() const { return hitCount_; }
    const std::shared_ptr<UIImageView>& backgroundImage() const { return backgroundImage_; }
    const std::shared_ptr<UIImageView>& switchImage() const { return switchImage_; }

    void buttonPressed();

private:
    std::weak_ptr<CustomUISwitchDelegate> delegate_;
    bool on_ = true;
    std::int32_t hitCount_ = 0;
    std::shared_ptr<UIImageView> backgroundImage_;
    std::shared_ptr<UIImageView> switchImage_;

    void drawThumbForState();
    void showThumbAtEnd();
    void slideEnded();
};

}  // namespace velora::app
