/*
 * Draws a capsule-shaped progress bar as an upper and a lower half, the upper one more transparent
 * to give the gloss. The setters store a value and ask for a redraw; drawRect then paints the
 * track and lays the fill over it. Both are worked out afresh from the bounds and the stored
 * values, and both build their outlines with addHalf.
 */
#include "Classes/uikit/MyUIProgressBar.h"

#include <optional>

#include "platform/ui/UIGraphics.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGFloat kTrackInset = 2;
constexpr CGFloat kFillInset = 4;
constexpr CGFloat kTrackUpperAlpha = 0.7;
constexpr CGFloat kFillUpperAlpha = 0.78;

// One half of a capsule between y = edge and the middle line: the left
// corner at `inset`, a straight edge up to `end`, then either a corner at
// `corner` or a straight drop to the middle.
struct Half {
    CGFloat inset;
    CGFloat edge;
    CGFloat middle;
    CGFloat radius;
    CGFloat end;
    std::optional<CGFloat> corner;
};

// Serves upper and lower halves alike, as only `edge` lies above or below `middle`. The callers
// pass a radius equal to the distance between the two, so each rounded corner is a full quarter
// circle that ends on the middle line and the halves join without a step.
void addHalf(GraphicsContext& context, const Half& half) {
    context.beginPath();
    context.moveToPoint(half.inset, half.middle);
    context.addArcToPoint(half.inset, half.edge, half.radius + half.inset, half.edge, half.radius);
    context.addLineToPoint(half.end, half.edge);
    if (half.corner) {
        context.addArcToPoint(*half.corner, half.edge, *half.corner, half.middle, half.radius);
    } else {
        context.addLineToPoint(half.end, half.middle);
    }
    context.closePath();
}

}  // namespace

MyUIProgressBar::MyUIProgressBar(CGRect frame) : UIView(frame) {}

void MyUIProgressBar::setMinValue(float value) {
    minValue_ = value;
    setNeedsDisplay();
}

void MyUIProgressBar::setMaxValue(float value) {
    maxValue_ = value;
    setNeedsDisplay();
}

void MyUIProgressBar::setCurrentValue(float value) {
    currentValue_ = value;
    setNeedsDisplay();
}

void MyUIProgressBar::setLineColor(UIColor color) {
    lineColor_ = std::move(color);
    setNeedsDisplay();
}

void MyUIProgressBar::setProgressColor(UIColor color) {
    progressColor_ = std::move(color);
    setNeedsDisplay();
}

void MyUIProgressBar::setProgressRemainingColor(UIColor color) {
    progressRemainingColor_ = std::move(color);
    setNeedsDisplay();
}

void MyUIProgressBar::setNewRect(CGRect rect) {
    setFrame(rect);
    setNeedsDisplay();
}

// The given rectangle is ignored: the whole bar is drawn from bounds() each time.
void MyUIProgressBar::drawRect(CGRect) {
    auto* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    drawTrack(*context);
    drawFill(*context);
}

void MyUIProgressBar::drawTrack(GraphicsContext& context) const {
    const CGFloat w = bounds().size.width;
    const CGFloat h = bounds().size.height;
    const CGFloat c = h / 2;
    // In a bar of 100 × 20 the radius is 10 - 2 = 8, so the straight edge ends at 90 and the right
    // corner lies at 98.
    const CGFloat radius = c - kTrackInset;
    context.setLineWidth(2);
    const Half upper{kTrackInset, kTrackInset, c, radius, w - radius - kTrackInset, w - kTrackInset};
    const Half lower{kTrackInset, h - kTrackInset, c, radius, w - radius - kTrackInset, w - kTrackInset};
    context.setFillColor(progressRemainingColor_.CGColor().withAlpha(kTrackUpperAlpha));
    addHalf(context, upper);
    context.fillPath();
    context.setFillColor(progressRemainingColor_.CGColor());
    addHalf(context, lower);
    context.fillPath();
    context.setStrokeColor(lineColor_.CGColor());
    // Filling uses up the current path, so each half is built again for its outline. The strokes
    // come last so that the fills do not cover them.
    addHalf(context, upper);
    context.strokePath();
    addHalf(context, lower);
    context.strokePath();
}

void MyUIProgressBar::drawFill(GraphicsContext& context) const {
    const CGFloat w = bounds().size.width;
    const CGFloat h = bounds().size.height;
    const CGFloat c = h / 2;
    // The fill's radius is half the height less its inset of 4: for a height of 20 it is 6.
    const CGFloat r = c - kTrackInset - 2;
    const CGFloat p = w * currentValue_ / (maxValue_ - minValue_);
    // At zero or below there is no fill at all, not even the rounded left end.
    if (p <= 0) return;
    // This first shape is the shortest fill, a left corner with a straight drop. With width 100
    // and height 20 it ends at x = 10 for any p above 0 and below 10.
    Half upper{kFillInset, kFillInset, c, r, r + kFillInset, std::nullopt};
    // Near the full width the end is held so that the right corner stays inside the track: with
    // the same sizes, p = 95 gives a straight edge up to 90 and a corner at 96.
    if (p > w - r - kFillInset) {
        upper.end = w - r - kFillInset;
        upper.corner = w - kFillInset;
    } else if (p >= r + kFillInset) {
        upper.end = p;
        upper.corner = p + r + kFillInset;
    }
    // Copying after the length is settled gives both halves the same right end; only the edge is
    // mirrored.
    Half lower = upper;
    lower.edge = h - kFillInset;
    context.setFillColor(progressColor_.CGColor().withAlpha(kFillUpperAlpha));
    addHalf(context, upper);
    context.fillPath();
    context.setFillColor(progressColor_.CGColor());
    addHalf(context, lower);
    context.fillPath();
}

}  // namespace velora::app
