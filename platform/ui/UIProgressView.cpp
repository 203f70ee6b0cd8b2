/*
 * Stores the style, progress and colours of a progress bar and asks for a redraw after each
 * setter, as the new values show only once the view is drawn again.
 */
#include "platform/ui/UIProgressView.h"

#include <algorithm>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIProgressView::UIProgressView(CGRect frame) : UIView(frame) {}

UIProgressView::UIProgressView(UIProgressViewStyle style) : style_(style) {}

void UIProgressView::setProgressViewStyle(UIProgressViewStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void UIProgressView::setProgress(float progress, bool /*animated*/) {
    // Out-of-range values stop at the ends: 1.5 is kept as 1. The change is immediate even when
    // animation is asked for.
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    setNeedsDisplay();
}

void UIProgressView::setProgressTintColor(std::optional<UIColor> color) {
    progressTintColor_ = color;
    setNeedsDisplay();
}

void UIProgressView::setTrackTintColor(std::optional<UIColor> color) {
    trackTintColor_ = color;
    setNeedsDisplay();
}

}  // namespace velora::platform::ui
