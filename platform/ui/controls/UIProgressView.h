#pragma once

#include <optional>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

enum class UIProgressViewStyle { Default = 0, Bar = 1 };

// A bar filled to a fraction. A subclass may draw itself in drawRect and
// leave some styles to this class's drawing (UIProgressView::drawRect). Main
// thread only.
class UIProgressView : public UIView {
public:
    explicit UIProgressView(CGRect frame = {});
    explicit UIProgressView(UIProgressViewStyle style);

    UIProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(UIProgressViewStyle style);
    float progress() const { return progress_; }
    // Kept between 0 and 1.
    void setProgress(float progress, bool animated = false);
    const std::optional<UIColor>& progressTintColor() const { return progressTintColor_; }
    void setProgressTintColor(std::optional<UIColor> color);
    const std::optional<UIColor>& trackTintColor() const { return trackTintColor_; }
    void setTrackTintColor(std::optional<UIColor> color);

    // The platform's drawing of the bar: a rounded white track with a blue
    // fill in the default style, a grey track in the bar style, each in the
    // tint colours when set. A subclass drawing some styles itself calls
    // this for the others.
    void drawRect(CGRect rect) override;

private:
    UIProgressViewStyle style_ = UIProgressViewStyle::Default;
    float progress_ = 0;
    std::optional<UIColor> progressTintColor_;
    std::optional<UIColor> trackTintColor_;
};

}  // namespace velora::platform::ui
