/*
 * Paints bars and button frames from shades of one base colour, taken from the tint if there is
 * one, else from the bar style. drawBackground fills the bar; drawItemFrame decides whether an
 * item's button gets a frame and hands its rectangle and pressed state to drawButtonFrame, which
 * uses one outline routine for the under-line, the fill and the border. The background has to be
 * painted before the frames, since it would otherwise cover them.
 */
#include "platform/ui/controllers/BarAppearance.h"

#include <algorithm>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kBarButtonRadius = 5;
// How far the back button's arrow reaches into it.
constexpr CGFloat kArrowDepth = 10;
// How much of a black translucent bar covers what lies under it.
constexpr CGFloat kTranslucentAlpha = 0.75;

// `color` moved towards white (amount > 0) or black (amount < 0).
Color shaded(const Color& color, double amount) {
    // Moves a component by a share of the distance left to the limit, so amounts from -1 to 1 stay
    // in range: 0.4 becomes 0.7 with 0.5, and 0.2 with -0.5.
    auto mix = [amount](double component) {
        return amount >= 0 ? component + (1 - component) * amount : component * (1 + amount);
    };
    return Color::rgb(mix(color.red()), mix(color.green()), mix(color.blue()), color.alpha());
}

Color baseColor(UIBarStyle style, const std::optional<UIColor>& tint) {
    // A tint wins over the style, and its own alpha is dropped; the see-through look comes from
    // the context's alpha in drawBackground instead.
    if (tint) return tint->CGColor().withAlpha(1);
    if (style != UIBarStyle::Default) return Color::white(0.12);
    return Color::rgb(0.43, 0.52, 0.64);
}

void addButtonPath(GraphicsContext& context, CGRect rect, BarAppearance::ButtonShape shape) {
    context.beginPath();
    if (shape != BarAppearance::ButtonShape::Back) {
        context.addRoundedRect(rect, kBarButtonRadius);
        return;
    }
    const CGFloat left = rect.origin.x, top = rect.origin.y;
    const CGFloat right = CGRectGetMaxX(rect), bottom = CGRectGetMaxY(rect);
    const CGFloat middle = CGRectGetMidY(rect);
    // At most half the width, so the arrow of a narrow button does not run past its middle: a
    // width of 12 gives 6, not 10.
    const CGFloat shoulder = left + std::min(kArrowDepth, rect.size.width / 2);
    context.moveToPoint(left, middle);
    context.addLineToPoint(shoulder, top);
    // Each arc also draws the straight line leading to it, so the top and right sides need no
    // calls of their own.
    context.addArcToPoint(right, top, right, middle, kBarButtonRadius);
    context.addArcToPoint(right, bottom, shoulder, bottom, kBarButtonRadius);
    context.addLineToPoint(shoulder, bottom);
    context.closePath();
}

}  // namespace

void BarAppearance::drawBackground(GraphicsContext& context, CGRect rect, UIBarStyle style,
                                   const std::optional<UIColor>& tint) {
    const Color base = baseColor(style, tint);
    const CGFloat bottom = CGRectGetMaxY(rect);
    context.saveGState();
    // Set before anything is painted, so that it thins the gradient and both edge lines alike.
    if (style == UIBarStyle::BlackTranslucent) context.setAlpha(kTranslucentAlpha);
    context.clipToRect(rect);
    // Little lighter than the base at the top and deeper below, so that the
    // white titles stand out 3:1 on the default look and the screens' tints.
    context.drawLinearGradient(Gradient({shaded(base, 0.1), shaded(base, -0.08), shaded(base, -0.22)}), rect.origin,
                               {rect.origin.x, bottom}, 0);
    context.setFillColor(shaded(base, 0.65));
    context.fillRect({rect.origin, {rect.size.width, 1}});
    // The dark line is painted after the gradient and inside the rectangle, on its last point.
    context.setFillColor(shaded(base, -0.6));
    context.fillRect({{rect.origin.x, bottom - 1}, {rect.size.width, 1}});
    context.restoreGState();
}

void BarAppearance::drawButtonFrame(GraphicsContext& context, CGRect rect, ButtonShape shape, UIBarStyle style,
                                    const std::optional<UIColor>& tint, bool pressed) {
    // The done button keeps its blue whatever the tint or style; the other shapes start a little
    // darker than the bar so that they show against it.
    Color base = shape == ButtonShape::Done ? Color::rgb(0.16, 0.38, 0.82) : shaded(baseColor(style, tint), -0.12);
    if (pressed) base = shaded(base, -0.35);
    context.saveGState();
    // A light line under the button, as if pressed into the bar.
    addButtonPath(context, {{rect.origin.x, rect.origin.y + 1}, rect.size}, shape);
    context.setFillColor(Color::white(1, 0.3));
    context.fillPath();
    addButtonPath(context, rect, shape);
    // The gradient would paint beyond the outline, so the shape becomes the clip. The state is
    // restored before the border is stroked, or the clip would cut that too.
    context.clip();
    context.drawLinearGradient(Gradient({shaded(base, 0.2), shaded(base, -0.1)}), rect.origin,
                               {rect.origin.x, CGRectGetMaxY(rect)}, 0);
    context.restoreGState();
    context.saveGState();
    // A stroke lies half on each side of its path. Moved in by half a point, a left edge at 10 is
    // stroked at 10.5 and covers 10 to 11, inside the rectangle.
    const CGRect edge{{rect.origin.x + 0.5, rect.origin.y + 0.5}, {rect.size.width - 1, rect.size.height - 1}};
    addButtonPath(context, edge, shape);
    context.setStrokeColor(shaded(base, -0.55));
    context.setLineWidth(1);
    context.strokePath();
    context.restoreGState();
}

void BarAppearance::drawItemFrame(GraphicsContext& context, UIBarButtonItem& item, const UIView& bar,
                                  UIBarStyle style, const std::optional<UIColor>& tint, bool framesPlain) {
    if (item.customView() || (!framesPlain && item.style() == UIBarButtonItemStyle::Plain)) return;
    // A space has no view, so the cast gives null and the next line returns. The superview check
    // matters because the button's frame is used as is, in the bar's coordinates.
    auto button = std::dynamic_pointer_cast<UIButton>(item.view());
    if (!button || button->superview().get() != &bar) return;
    const ButtonShape shape = item.style() == UIBarButtonItemStyle::Done ? ButtonShape::Done : ButtonShape::Bordered;
    drawButtonFrame(context, button->frame(), shape, style, tint, button->isHighlighted());
}

}  // namespace velora::platform::ui
