/*
 * Hit-tests the middle of the visible part of enabled controls and reports those that a tap there
 * would miss. One walk over the windows ranks the shown views in drawing order and collects the
 * controls with their visible rectangles in screen coordinates. The view hit at a rectangle's
 * centre is then compared with the control by ancestry and by rank. Ranks are keyed by view
 * address, so the view tree must not change between the walk and the hit tests.
 */
#include "platform/ui/testing/TapReach.h"

#include <unordered_map>

#include "platform/foundation/Format.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/ScreenText.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui::testing {

namespace {

bool isEmpty(CGRect rect) { return rect.size.width <= 0 || rect.size.height <= 0; }

// A shown, enabled control with the part of it that shows, on the screen.
struct ShownControl {
    std::shared_ptr<UIControl> control;
    CGRect shows;
};

// The shown views of every window, back to front, in the order they are
// drawn, and the controls among them.
class DrawOrder {
public:
    // Layout runs before a window is walked, so the rectangles recorded are those of the laid-out
    // views.
    DrawOrder() {
        for (const auto& window : UIApplication::sharedApplication().windows()) {
            window->layoutIfNeeded();
            visit(*window, *window, window->bounds());
        }
    }

    const std::vector<ShownControl>& controls() const { return controls_; }

    // Drawn over the control (answers false for what it holds).
    bool isOver(const UIView& view, const UIView& control) const {
        // With a parent ranked 0, a control 1 and a later sibling 2, the sibling is over the
        // control and the parent is not. A view the walk did not rank counts as over.
        const auto found = order_.find(&view);
        return found == order_.end() || found->second > order_.at(&control);
    }

private:
    std::unordered_map<const UIView*, std::size_t> order_;
    std::vector<ShownControl> controls_;

    // `clip`: what the clipping ancestors let show, in the window's coordinates.
    void visit(UIView& view, const UIWindow& window, CGRect clip) {
        // Leaving here skips the whole subtree, so a control inside a hidden parent is neither
        // ranked nor checked.
        if (!ScreenText::isShown(view)) return;
        order_.emplace(&view, order_.size());
        const CGRect rect = view.convertRectToView(view.bounds(), nullptr);
        // A control that takes no touches itself serves as a caption.
        auto* control = dynamic_cast<UIControl*>(&view);
        if (control && control->isEnabled() && control->isUserInteractionEnabled()) {
            // The clip is applied in window coordinates, before the shift to the screen. A control
            // at (0, 0, 100, 40) under a clip starting at y 10 keeps (0, 10, 100, 30); in a window
            // placed at y 20 it shows at (0, 30, 100, 30).
            const CGRect shows = CGRectIntersection(CGRectOffset(CGRectIntersection(rect, clip), window.frame().origin.x,
                                                                 window.frame().origin.y),
                                                    UIScreen::mainScreen().bounds());
            if (!isEmpty(shows)) {
                controls_.push_back({std::static_pointer_cast<UIControl>(control->shared_from_this()), shows});
            }
        }
        // A view that does not clip passes its parent's clip on, so children drawn past its bounds
        // still count as showing there.
        const CGRect inner = view.clipsToBounds() ? CGRectIntersection(clip, rect) : clip;
        for (const auto& subview : view.subviews()) visit(*subview, window, inner);
    }
};

bool holds(const UIView& outer, const UIView* inner) {
    for (; inner; inner = inner->superview().get()) {
        if (inner == &outer) return true;
    }
    return false;
}

// The window is picked by the point, not by the control, so the hit may land in another window
// than the control's.
std::shared_ptr<UIView> hitAt(CGPoint screenPoint) {
    const auto window = UIApplication::sharedApplication().windowAtScreenPoint(screenPoint);
    return window ? window->hitTest(window->convertPointFromScreen(screenPoint)) : nullptr;
}

}  // namespace

std::vector<UnreachableControl> TapReach::findings() {
    std::vector<UnreachableControl> found;
    if (!UIAlertView::visibleAlerts().empty() || !UIActionSheet::visibleSheets().empty()) return found;
    const DrawOrder order;
    for (const auto& [control, shows] : order.controls()) {
        const CGPoint centre{CGRectGetMidX(shows), CGRectGetMidY(shows)};
        const auto reached = hitAt(centre);
        if (reached && (holds(*control, reached.get()) || order.isOver(*reached, *control))) continue;
        found.push_back({control, reached,
                         ScreenText::nameOf(*control) + " in " + ScreenText::classNameOf(*control->superview()) +
                             " shows at " + NSStringFromCGRect(shows) + ": a tap at " +
                             format("(%g, %g)", centre.x, centre.y) + " reaches " +
                             (reached ? ScreenText::nameOf(*reached) + " under it" : std::string("nothing"))});
    }
    return found;
}

std::string TapReach::describe(const std::vector<UnreachableControl>& findings) {
    std::string text;
    for (const auto& finding : findings) text += finding.description + "\n";
    return text;
}

}  // namespace velora::platform::ui::testing
