#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIView;

// Where the screen's picture changed since it was last drawn, in the
// screen's points: the views that asked to be drawn again (setNeedsDisplay,
// a new layer picture), the places views left and took (a change of place,
// size, transform, alpha or visibility, a view added or removed), the
// places of views that animations move, and the whole screen when an alert
// or sheet comes or goes. A view counts with what it holds, except what
// its clipping cuts away.
//
// Kept only while tracking is on (while a window draws the screen), so that
// headless runs pay nothing; turning it on marks the whole screen. The
// observer hears, on the main thread, of the first change after each
// collect(), so that a drawing can be planned without looking. Main thread
// only.
class ScreenDamage {
public:
    using Observer = std::function<void()>;

    static ScreenDamage& shared();

    bool isTracking() const { return tracking_; }
    void setTracking(bool on);
    // Null for none.
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // The views' side. A view of the screen about to change its place, size,
    // transform, alpha, visibility or subviews, or just put into a tree: the
    // place it shows now is marked now, the place it takes when next
    // collected.
    void viewWillMove(UIView& view);
    // A view whose own picture changed: its bounds.
    void viewNeedsDisplay(UIView& view);
    // A rectangle of the screen.
    void markRect(CGRect rect);
    void markScreen();

    // The drawer's side: the rectangles marked since the last collect (the
    // moving views at their place now and at their place then included),
    // cut to the screen; forgets them.
    std::vector<CGRect> collect();
    // Where a view shows on the screen with what it holds, as drawn now
    // (animations included); none when it stands in no shown window, alert
    // or sheet.
    static std::optional<CGRect> shownExtent(const UIView& view);

private:
    ScreenDamage() = default;

    bool tracking_ = false;
    // Whether the observer heard of a change since the last collect.
    bool announced_ = false;
    Observer observer_;
    std::vector<CGRect> marked_;
    // Views whose new place is marked at the next collect.
    std::vector<std::weak_ptr<UIView>> moved_;
    // Moving views and where they showed when last collected.
    std::map<const UIView*, std::pair<std::weak_ptr<UIView>, CGRect>> moving_;

    void mark(CGRect rect);
    void noteChange();
    void markMovingViews();
    // A rectangle of the view's as it shows on the screen, cut by the
    // ancestors that clip; none when it stands in no shown root.
    static std::optional<CGRect> shownRect(const UIView& view, CGRect rect);
};

}  // namespace velora::platform::ui
