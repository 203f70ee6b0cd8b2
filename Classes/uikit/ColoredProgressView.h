#pragma once

#include <optional>

#include "platform/foundation/Timer.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/controls/UIProgressView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A progress bar of the default style drawn in a tint colour: a white
// rounded track with a grey line and bands, the done part in the tint under
// a dark inner line and a gloss. Other styles draw as the platform's bar.
// Main thread only.
class ColoredProgressView : public UIProgressView {
public:
    static constexpr double kStepSeconds = 0.02;
    static constexpr float kStep = 0.01f;

    // No tint until setTintColor: the done part is not filled.
    explicit ColoredProgressView(CGRect frame = {});
    // With the default tint, (43, 134, 225).
    explicit ColoredProgressView(UIProgressViewStyle style);

    static UIColor defaultTintColor();

    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(UIColor color);
    // Animated: steps of 0.01 every 0.02 s towards the target, never past
    // it; a new target redirects the running timer, which holds the view
    // until it stops one tick after reaching the target.
    void setProgress(float progress, bool animated = false);
    float targetProgress() const { return targetProgress_; }
    const TimerRef& progressTimer() const { return progressTimer_; }

    void drawRect(CGRect rect) override;

private:
    std::optional<UIColor> tintColor_;
    TimerRef progressTimer_;
    float targetProgress_ = 0;

    void step();
    void drawTrack(GraphicsContext& context, CGRect rect) const;
    void drawDonePart(GraphicsContext& context, CGRect rect) const;
};

}  // namespace velora::app
