#pragma once

#include <string>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/TextStyles.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The look the built-in controls share: their colours and the shapes they
// are drawn of, drawn into a context in its current user space. Each call
// leaves the context's state as it found it. Stateless; any thread.
class ControlAppearance {
public:
    // The blue of switched-on switches, filled tracks and pressed buttons.
    static Color tint() { return Color::rgb(0.16, 0.47, 0.93); }
    static Color lightTint() { return Color::rgb(0.42, 0.65, 0.98); }
    // Edges of white controls.
    static Color edge() { return Color::white(0.62); }
    // Placeholders and other quiet text.
    static Color placeholder() { return Color::white(0.7); }

    static void fillRoundedRect(GraphicsContext& context, CGRect rect, CGFloat radius, const Color& color);
    // A line of `width` just inside the rectangle.
    static void strokeRoundedRect(GraphicsContext& context, CGRect rect, CGFloat radius, const Color& color,
                                  CGFloat width = 1);
    // From `top` at the top edge to `bottom` at the bottom edge.
    static void fillRoundedRectGradient(GraphicsContext& context, CGRect rect, CGFloat radius, const Color& top,
                                        const Color& bottom);
    static void fillCircle(GraphicsContext& context, CGPoint center, CGFloat radius, const Color& color);
    // A white knob with an edge, as switches and sliders have.
    static void drawKnob(GraphicsContext& context, CGPoint center, CGFloat radius, bool pressed);
    // One line of text centred in `rect`, shortened at its end when too long.
    static void drawCenteredText(GraphicsContext& context, const std::string& text, CGRect rect, const UIFont& font,
                                 const Color& color);

    // Where a picture of `imageSize` goes in `bounds` by the content mode.
    static CGRect imageRect(UIViewContentMode mode, CGSize imageSize, CGRect bounds);
};

}  // namespace velora::platform::ui
