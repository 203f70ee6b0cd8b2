#pragma once

#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The overlay's determinate indicator: a pie, or a ring when annular, filled
// clockwise from twelve o'clock by the progress (0 to 1). Transparent.
// Main thread only.
class RoundProgressView : public UIView {
public:
    static constexpr CGFloat kSide = 37;

    RoundProgressView();

    float progress() const { return progress_; }
    void setProgress(float progress);
    bool isAnnular() const { return annular_; }
    void setAnnular(bool annular);

    void drawRect(CGRect rect) override;

private:
    float progress_ = 0;
    bool annular_ = false;

    void drawPie(GraphicsContext& context) const;
    void drawRing(GraphicsContext& context) const;
};

}  // namespace velora::app
