#pragma once

#include <optional>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The look navigation bars and toolbars share: a blue-grey gradient (black
// for the black styles, see-through for the translucent one, shades of the
// tint when one is set) with a light top
// edge and a dark bottom edge, and the frames of their bordered, done and
// back buttons. Each call leaves the context's state as it found it.
// Stateless; any thread.
class BarAppearance {
public:
    enum class ButtonShape { Bordered, Done, Back };

    // Items' buttons and the back button stand equally tall on a bar.
    static constexpr CGFloat kButtonHeight = 30;

    static void drawBackground(GraphicsContext& context, CGRect rect, UIBarStyle style,
                               const std::optional<UIColor>& tint);
    // A button's frame filling `rect`; the back button's left side is an arrow.
    static void drawButtonFrame(GraphicsContext& context, CGRect rect, ButtonShape shape, UIBarStyle style,
                                const std::optional<UIColor>& tint, bool pressed);
    // The frame behind an item's own button shown on `bar`, pressed while
    // the button is; nothing for custom views, spaces, items shown
    // elsewhere, or plain items unless `framesPlain`.
    static void drawItemFrame(GraphicsContext& context, UIBarButtonItem& item, const UIView& bar, UIBarStyle style,
                              const std::optional<UIColor>& tint, bool framesPlain);
    // The shadow under the white titles of bars and their buttons.
    static UIColor titleShadowColor() { return UIColor::colorWithWhite(0, 0.45); }
};

}  // namespace velora::platform::ui
