/*
 * Draws a progress value in white as a pie or a ring over a faint track. The setters store their
 * value and request a redraw, and drawRect then picks the shape from annular_. Both shapes take
 * their end angle from endAngle, so they agree on where a given progress stops.
 */
#include "Classes/uikit/RoundProgressView.h"

#include <numbers>

#include "platform/ui/UIGraphics.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGFloat kPieInset = 2;
constexpr CGFloat kPieLineWidth = 2;
constexpr CGFloat kRingLineWidth = 5;
constexpr CGFloat kTrackAlpha = 0.1;
constexpr double kTwelveOClock = -std::numbers::pi / 2;

double endAngle(float progress) { return progress * 2 * std::numbers::pi + kTwelveOClock; }

}  // namespace

RoundProgressView::RoundProgressView() : UIView({{0, 0}, {kSide, kSide}}) {
    setBackgroundColor(UIColor::clearColor());
    // A view marked opaque promises to fill its bounds, which these shapes do not, so the
    // background could not show through.
    setOpaque(false);
}

void RoundProgressView::setProgress(float progress) {
    progress_ = progress;
    setNeedsDisplay();
}

void RoundProgressView::setAnnular(bool annular) {
    annular_ = annular;
    setNeedsDisplay();
}

void RoundProgressView::drawRect(CGRect) {
    auto* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    if (annular_) drawRing(*context);
    else drawPie(*context);
}

void RoundProgressView::drawPie(GraphicsContext& context) const {
    const CGRect all = bounds();
    const CGRect circle{{all.origin.x + kPieInset, all.origin.y + kPieInset},
                        {all.size.width - 2 * kPieInset, all.size.height - 2 * kPieInset}};
    // At the default side of 37 the circle is 33 wide with a radius of 16.5. Its 2-point line
    // reaches 1 point further out, still inside the bounds.
    const CGFloat radius = circle.size.width / 2;
    const CGPoint centre{all.origin.x + all.size.width / 2, all.origin.y + all.size.height / 2};
    context.setLineWidth(kPieLineWidth);
    context.setFillColor(Color::white(1).withAlpha(kTrackAlpha));
    context.setStrokeColor(Color::white(1));
    context.beginPath();
    context.addArc(circle.origin.x + radius, circle.origin.y + circle.size.height / 2, radius, 0,
                   2 * std::numbers::pi, 0);
    context.closePath();
    context.drawPath(PathDrawingMode::FillStroke);
    context.setFillColor(Color::white(1));
    context.beginPath();
    // Starting at the centre makes the closed path a wedge; without it the arc would be closed by
    // a straight chord.
    context.moveToPoint(centre.x, centre.y);
    context.addArc(centre.x, centre.y, (all.size.width - 4) / 2, kTwelveOClock, endAngle(progress_), 0);
    context.closePath();
    context.fillPath();
}

void RoundProgressView::drawRing(GraphicsContext& context) const {
    const CGRect all = bounds();
    const CGPoint centre{all.origin.x + all.size.width / 2, all.origin.y + all.size.height / 2};
    // A stroke is centred on its path, so half the line width must fit inside the bounds: 37 gives
    // a radius of 16, and the outer edge lies at 18.5, exactly half the side.
    const CGFloat radius = (all.size.width - kRingLineWidth) / 2;
    context.setLineWidth(kRingLineWidth);
    context.setLineCap(LineCap::Round);
    context.setStrokeColor(Color::white(1).withAlpha(kTrackAlpha));
    context.beginPath();
    context.addArc(centre.x, centre.y, radius, kTwelveOClock, 3 * std::numbers::pi / 2, 0);
    context.strokePath();
    context.setStrokeColor(Color::white(1));
    context.beginPath();
    context.addArc(centre.x, centre.y, radius, kTwelveOClock, endAngle(progress_), 0);
    context.strokePath();
}

}  // namespace velora::app
