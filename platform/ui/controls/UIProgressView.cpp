/*
 * Shows a fraction as a rounded bar: a track over the whole bounds, then a fill cut to the
 * progress. The setters store their value and ask for a redraw, and drawRect reads it all afresh,
 * choosing each part's look from its tint colour first and the style or built-in colours second. A
 * static initialiser registers the progress as the view's text.
 */
#include "platform/ui/controls/UIProgressView.h"

#include <algorithm>

#include "platform/foundation/Format.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The base views read one as its progress.
[[maybe_unused]] const bool kProgressReadAsText = [] {
    ViewText::addReaderOf<UIProgressView>(
        [](const UIProgressView& progress) { return format("%g", progress.progress()); });
    return true;
}();

}  // namespace

UIProgressView::UIProgressView(CGRect frame) : UIView(frame) {}

UIProgressView::UIProgressView(UIProgressViewStyle style) : style_(style) {}

void UIProgressView::setProgressViewStyle(UIProgressViewStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void UIProgressView::setProgress(float progress, bool /*animated*/) {
    // The new value takes effect at once, whatever the animated argument says.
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

void UIProgressView::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    const CGFloat radius = bounds.size.height / 2;
    const bool bar = style_ == UIProgressViewStyle::Bar;
    // A track tint replaces the style's own look altogether, so the default style then has no
    // gradient and no edge line.
    if (trackTintColor_) {
        ControlAppearance::fillRoundedRect(*context, bounds, radius, trackTintColor_->CGColor());
    } else if (bar) {
        ControlAppearance::fillRoundedRect(*context, bounds, radius, Color::white(0.72));
    } else {
        ControlAppearance::fillRoundedRectGradient(*context, bounds, radius, Color::white(0.88), Color::white(1));
        ControlAppearance::strokeRoundedRect(*context, bounds, radius, ControlAppearance::edge());
    }
    // Leaving before saveGState keeps saves and restores paired.
    if (progress_ <= 0) return;
    const CGRect filled{bounds.origin, {bounds.size.width * progress_, bounds.size.height}};
    context->saveGState();
    // The fill is drawn as the full bar and cut by the clip, so its left end follows the track's
    // rounding at small fractions too. At 0.25 in a view 200 wide, the first 50 points show and
    // the right edge is straight.
    context->clipToRect(filled);
    if (progressTintColor_) {
        ControlAppearance::fillRoundedRect(*context, bounds, radius, progressTintColor_->CGColor());
    } else {
        ControlAppearance::fillRoundedRectGradient(*context, bounds, radius, ControlAppearance::lightTint(),
                                                   ControlAppearance::tint());
    }
    context->restoreGState();
}

}  // namespace velora::platform::ui
