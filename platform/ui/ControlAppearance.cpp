/*
 * Paints the building blocks of controls, namely rounded boxes, circles, knobs and centred text,
 * and works out where an image lies within its bounds. The painting helpers save the context's
 * state, set what they need, paint and restore, so that no colour or clip reaches the next
 * drawing. The knob is put together from the circle and gradient helpers. imageRect only
 * calculates; its caller does the drawing and any clipping.
 */
#include "platform/ui/ControlAppearance.h"

#include <algorithm>
#include <numbers>

#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

void addRoundedRect(GraphicsContext& context, CGRect rect, CGFloat radius) {
    // Starts afresh, so that a path left over in the context is not painted or clipped along with
    // this one.
    context.beginPath();
    context.addRoundedRect(rect, radius);
}

}  // namespace

void ControlAppearance::fillRoundedRect(GraphicsContext& context, CGRect rect, CGFloat radius, const Color& color) {
    context.saveGState();
    context.setFillColor(color);
    addRoundedRect(context, rect, radius);
    context.fillPath();
    context.restoreGState();
}

void ControlAppearance::strokeRoundedRect(GraphicsContext& context, CGRect rect, CGFloat radius, const Color& color,
                                          CGFloat width) {
    // A stroke lies half on each side of its path, so the path moves in by half the width to keep
    // the line inside the rectangle: 100 wide with a line of 2 gives a path 98 wide.
    const CGRect inset{{rect.origin.x + width / 2, rect.origin.y + width / 2},
                       {rect.size.width - width, rect.size.height - width}};
    context.saveGState();
    context.setStrokeColor(color);
    context.setLineWidth(width);
    // Less by the same half, so the line's outer edge has the radius asked for: 8 with a line of 2
    // gives 7. A line wider than twice the radius would make it negative, hence the floor of 0.
    addRoundedRect(context, inset, std::max<CGFloat>(0, radius - width / 2));
    context.strokePath();
    context.restoreGState();
}

void ControlAppearance::fillRoundedRectGradient(GraphicsContext& context, CGRect rect, CGFloat radius,
                                                const Color& top, const Color& bottom) {
    context.saveGState();
    addRoundedRect(context, rect, radius);
    // The gradient is not bound to the path by itself; the clip gives it the rounded shape.
    context.clip();
    context.drawLinearGradient(Gradient({top, bottom}), rect.origin,
                               {rect.origin.x, rect.origin.y + rect.size.height}, 0);
    context.restoreGState();
}

void ControlAppearance::fillCircle(GraphicsContext& context, CGPoint center, CGFloat radius, const Color& color) {
    context.saveGState();
    context.setFillColor(color);
    context.beginPath();
    context.addArc(center.x, center.y, radius, 0, 2 * std::numbers::pi, 0);
    context.fillPath();
    context.restoreGState();
}

void ControlAppearance::drawKnob(GraphicsContext& context, CGPoint center, CGFloat radius, bool pressed) {
    // The shadow goes down first, one point lower, so only its lower rim shows once the knob
    // covers it.
    fillCircle(context, {center.x, center.y + 1}, radius, Color::white(0, 0.25));
    fillCircle(context, center, radius, edge());
    // One point smaller all round, which leaves the edge colour as a thin ring: a radius of 10
    // gives an 18 point square with corners of 9. The radius must exceed 1 for anything to remain.
    const CGRect inner{{center.x - radius + 1, center.y - radius + 1}, {2 * radius - 2, 2 * radius - 2}};
    fillRoundedRectGradient(context, inner, radius - 1, Color::white(pressed ? 0.85 : 1),
                            Color::white(pressed ? 0.75 : 0.92));
}

void ControlAppearance::drawCenteredText(GraphicsContext& context, const std::string& text, CGRect rect,
                                         const UIFont& font, const Color& color) {
    if (text.empty()) return;
    // Text wider than the rectangle is held to its width, so it starts at the left edge and loses
    // its tail; text 60 wide in 100 starts 20 in.
    const CGFloat width = std::min(UIStringDrawing::sizeWithFont(text, font).width, rect.size.width);
    const CGPoint origin{rect.origin.x + (rect.size.width - width) / 2,
                         rect.origin.y + (rect.size.height - font.lineHeight()) / 2};
    context.saveGState();
    context.setFillColor(color);
    // The string drawing is given no context and uses the current one, so this context is pushed
    // for it; the pop must follow, or later drawing would land here.
    UIGraphicsPushContext(context);
    UIStringDrawing::drawAtPoint(text, origin, width, font, 0, nullptr, UILineBreakMode::TailTruncation,
                                 UIBaselineAdjustment::AlignBaselines);
    UIGraphicsPopContext();
    context.restoreGState();
}

CGRect ControlAppearance::imageRect(UIViewContentMode mode, CGSize size, CGRect bounds) {
    const CGFloat left = bounds.origin.x, top = bounds.origin.y;
    const CGFloat right = left + bounds.size.width, bottom = top + bounds.size.height;
    // Negative relative to the left edge when the image is wider than the bounds: 120 in 100
    // starts at -10 and overhangs equally on both sides.
    const CGFloat midX = left + (bounds.size.width - size.width) / 2;
    const CGFloat midY = top + (bounds.size.height - size.height) / 2;
    switch (mode) {
        case UIViewContentMode::ScaleToFill:
        case UIViewContentMode::Redraw: return bounds;
        case UIViewContentMode::ScaleAspectFit:
        case UIViewContentMode::ScaleAspectFill: {
            // An empty image has no proportions and would divide by zero, so it gets the whole
            // bounds.
            if (size.width <= 0 || size.height <= 0) return bounds;
            const CGFloat sx = bounds.size.width / size.width, sy = bounds.size.height / size.height;
            // For an image of 200 by 100 in bounds of 100 by 100 the ratios are 0.5 and 1. Fit
            // takes 0.5, giving 100 by 50 placed 25 down; fill takes 1, giving 200 by 100 starting
            // at -50 across.
            const CGFloat scale = mode == UIViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            const CGSize scaled{size.width * scale, size.height * scale};
            return {{left + (bounds.size.width - scaled.width) / 2, top + (bounds.size.height - scaled.height) / 2},
                    scaled};
        }
        // From here on the image keeps its own size and the mode only picks the edges it is set
        // against, so a large one reaches past the bounds.
        case UIViewContentMode::Center: return {{midX, midY}, size};
        case UIViewContentMode::Top: return {{midX, top}, size};
        case UIViewContentMode::Bottom: return {{midX, bottom - size.height}, size};
        case UIViewContentMode::Left: return {{left, midY}, size};
        case UIViewContentMode::Right: return {{right - size.width, midY}, size};
        case UIViewContentMode::TopLeft: return {{left, top}, size};
        case UIViewContentMode::TopRight: return {{right - size.width, top}, size};
        case UIViewContentMode::BottomLeft: return {{left, bottom - size.height}, size};
        case UIViewContentMode::BottomRight: return {{right - size.width, bottom - size.height}, size};
    }
    // Reached only by a value outside the listed modes, which then stretches like ScaleToFill.
    return bounds;
}

}  // namespace velora::platform::ui
