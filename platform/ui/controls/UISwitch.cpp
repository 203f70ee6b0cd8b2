/*
 * Holds an on/off state that a touch lifted inside flips, and draws it as a track with a label and
 * a knob. Both taps and program calls change the state through setOn, which asks for a redraw;
 * only endTracking sends the event. The drawing takes its measures from the height of the bounds,
 * so knob and label share the width between them.
 */
#include "platform/ui/controls/UISwitch.h"

#include "platform/ui/ControlAppearance.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The base views read one as "on" or "off".
[[maybe_unused]] const bool kSwitchReadAsText = [] {
    ViewText::addReaderOf<UISwitch>([](const UISwitch& toggle) { return std::string(toggle.isOn() ? "on" : "off"); });
    return true;
}();

}  // namespace

// Only the origin of the given frame is used.
UISwitch::UISwitch(CGRect frame) : UIControl({frame.origin, kSize}) {}

void UISwitch::setOn(bool on, bool /*animated*/) {
    on_ = on;
    setNeedsDisplay();
}

void UISwitch::endTracking(const UITouch& /*touch*/) {
    if (!isTouchInside()) return;
    // The state flips before the event goes out, so an action that asks isOn reads the new state.
    setOn(!on_, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

namespace {
constexpr const char* kOnText = "ON";
constexpr const char* kOffText = "OFF";
constexpr CGFloat kLabelFontSize = 15;
}  // namespace

void UISwitch::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    const CGFloat height = bounds.size.height;
    const CGFloat radius = height / 2;
    const UIFont font = UIFont::boldSystemFontOfSize(kLabelFontSize);
    // The label gets the width the knob leaves free. At 79 x 27 that is 52 points, starting at 0
    // when on and at 27 when off.
    const CGRect labelArea{{bounds.origin.x + (on_ ? 0 : height), bounds.origin.y}, {bounds.size.width - height, height}};
    if (on_) {
        ControlAppearance::fillRoundedRectGradient(*context, bounds, radius, ControlAppearance::tint(),
                                                   ControlAppearance::lightTint());
        ControlAppearance::drawCenteredText(*context, kOnText, labelArea, font, Color::white(1));
    } else {
        ControlAppearance::fillRoundedRectGradient(*context, bounds, radius, Color::white(0.88), Color::white(0.98));
        ControlAppearance::drawCenteredText(*context, kOffText, labelArea, font, Color::white(0.45));
    }
    ControlAppearance::strokeRoundedRect(*context, bounds, radius, ControlAppearance::edge());
    // The knob's centre lies one radius in from its end: at 79 x 27, 65.5 across when on and 13.5
    // when off.
    const CGFloat knobX = on_ ? CGRectGetMaxX(bounds) - radius : bounds.origin.x + radius;
    ControlAppearance::drawKnob(*context, {knobX, CGRectGetMidY(bounds)}, radius, isHighlighted());
}

}  // namespace velora::platform::ui
