/*
 * Draws a tinted progress bar and moves it to new values in timed steps. An animated change only
 * stores a target and makes sure a repeating timer runs; each tick moves the base class's progress
 * nearer, and the timer ends once the two are equal. Drawing reads that same progress and paints
 * the track first, then the done part over it.
 */
#include "Classes/uikit/ColoredProgressView.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIGraphics.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGFloat kCornerScale = 4;
constexpr CGFloat kLineInset = 2.2;
constexpr CGFloat kBandDivisor = 1.75;
constexpr CGFloat kHighlightDivisor = 2.7;
constexpr CGFloat kInnerInset = 0.625;

Color grey(int level, CGFloat alpha) { return Color::white(level / 255.0, alpha); }

// The rect with corners of radius 4, traced at a quarter of its size in a
// context scaled by 4.
void addRoundedShape(GraphicsContext& context, CGRect rect) {
    // Restoring the state undoes the move and scale but keeps the path, which the callers then
    // clip to.
    context.saveGState();
    context.translateCTM(rect.origin.x, rect.origin.y);
    context.scaleCTM(kCornerScale, kCornerScale);
    const CGFloat w = rect.size.width / kCornerScale;
    const CGFloat h = rect.size.height / kCornerScale;
    context.beginPath();
    context.moveToPoint(w, h / 2);
    context.addArcToPoint(w, h, w / 2, h, 1);
    context.addArcToPoint(0, h, 0, h / 2, 1);
    context.addArcToPoint(0, 0, w / 2, 0, 1);
    context.addArcToPoint(w, 0, w, h / 2, 1);
    context.closePath();
    context.restoreGState();
}

}  // namespace

ColoredProgressView::ColoredProgressView(CGRect frame) : UIProgressView(frame) {}

ColoredProgressView::ColoredProgressView(UIProgressViewStyle style)
    : UIProgressView(style), tintColor_(defaultTintColor()) {}

UIColor ColoredProgressView::defaultTintColor() { return UIColor::colorWithRed(43 / 255.0, 134 / 255.0, 225 / 255.0, 1); }

void ColoredProgressView::setTintColor(UIColor color) {
    tintColor_ = std::move(color);
    setNeedsDisplay();
}

void ColoredProgressView::setProgress(float progress, bool animated) {
    if (!animated) {
        UIProgressView::setProgress(progress);
        return;
    }
    targetProgress_ = progress;
    // A running timer reads the new target on its next tick; a second timer would double the
    // speed.
    if (progressTimer_) return;
    // The callback holds a strong pointer, so the view lives as long as the timer keeps it; a
    // shared_ptr must already own the view.
    progressTimer_ = RunLoop::main().addTimer(seconds(kStepSeconds), true,
                                              [self = std::static_pointer_cast<ColoredProgressView>(
                                                   shared_from_this())](Timer&) { self->step(); });
}

void ColoredProgressView::step() {
    const float shown = progress();
    if (shown == targetProgress_) {
        progressTimer_->invalidate();
        progressTimer_.reset();
        return;
    }
    // Clamping lands the last step exactly on the target, which the equality test above needs.
    // With a step of 0.1, for example, 0.25 reaches 0.4 through 0.35.
    const float next = shown < targetProgress_ ? std::min(shown + kStep, targetProgress_)
                                               : std::max(shown - kStep, targetProgress_);
    UIProgressView::setProgress(next);
}

void ColoredProgressView::drawRect(CGRect rect) {
    if (progressViewStyle() != UIProgressViewStyle::Default) {
        UIProgressView::drawRect(rect);
        return;
    }
    auto* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect drawn = bounds();
    // Clips only ever narrow, so the track's clip also bounds the done part; the restore below
    // removes them all.
    context->saveGState();
    drawTrack(*context, drawn);
    drawDonePart(*context, drawn);
    context->restoreGState();
}

void ColoredProgressView::drawTrack(GraphicsContext& context, CGRect rect) const {
    const CGFloat x = rect.origin.x;
    const CGFloat w = rect.size.width;
    const CGFloat h = rect.size.height;
    addRoundedShape(context, rect);
    context.clip();
    context.setFillColor(Color::white(1));
    context.fillRect(rect);
    context.setLineWidth(2);
    context.setStrokeColor(grey(178, 0.9));
    context.beginPath();
    // The line is centred on the bottom edge, so the clip leaves only the upper 1 of its 2 points.
    context.moveToPoint(kLineInset, h);
    context.addLineToPoint(w - kLineInset, h);
    context.strokePath();
    context.setFillColor(grey(202, 0.9));
    // At a height of 9 this band covers the top 5.14 points, and the darker one after it the top
    // 1.9.
    context.fillRect({{x, 0}, {w, h / kBandDivisor}});
    context.setFillColor(grey(163, 0.8));
    context.fillRect({{x, 0}, {w, h / kBandDivisor / kHighlightDivisor}});
}

void ColoredProgressView::drawDonePart(GraphicsContext& context, CGRect rect) const {
    const CGFloat x = rect.origin.x;
    const CGFloat y = rect.origin.y;
    const CGFloat h = rect.size.height;
    const CGFloat p = rect.size.width * progress();
    const CGRect done{{x, y}, {p, h}};
    addRoundedShape(context, done);
    context.clip();
    if (tintColor_) {
        context.setFillColor(tintColor_->CGColor());
        context.fillRect(done);
    }
    // A done part of 100 by 9 gives an inner rect of 98.75 by 7.75; clipping to it halves the
    // 1-point outline.
    const CGRect inner{{x + kInnerInset, y + kInnerInset}, {p - 2 * kInnerInset, h - 2 * kInnerInset}};
    addRoundedShape(context, inner);
    context.clip();
    context.setLineWidth(1);
    context.setStrokeColor(grey(20, 0.6));
    context.strokeRect(inner);
    context.translateCTM(x, 0);
    const Gradient gloss({Color::white(1, 0.45), Color::white(1, 0.75)}, {0, 1});
    // The gloss grows from 0.45 opacity at h / 1.75 to 0.75 at the top; option 0 paints nothing
    // beyond those ends, so the lower part keeps the plain tint.
    context.drawLinearGradient(gloss, {0, h / kBandDivisor}, {0, 0}, 0);
}

}  // namespace velora::app
