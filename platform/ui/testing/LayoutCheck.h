#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIView.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui::testing {

// One thing the layout check sees wrong on the screen.
struct LayoutFinding {
    enum class Kind { TextDoesNotFit, CutByAncestor, CutByScreen, OverlappingControls, LowContrast };
    Kind kind;
    std::shared_ptr<UIView> view;
    // The ancestor that cuts the view, or the control it overlaps; null for
    // text and for the screen's edge.
    std::shared_ptr<UIView> other;
    // One line: the view, what is wrong, the sizes.
    std::string description;
};

// Looks at the screen as it is for what a person would see as broken:
// - text that does not fit: a label whose text is wider or taller than the
//   label (after shrinking its font, when it may), unless it asks for long
//   text to be shortened in the middle or at the head; a button whose title
//   stands out of it; a text field whose text (or placeholder) is wider
//   than its text area;
// - a view cut by a clipping ancestor (a scroll view that scrolls cuts only
//   what lies outside its content, where no scrolling shows it; a table's
//   row cuts what sticks out of it, as the rows beside it cover that) or by
//   the screen's edge: part of it shows and part does not;
// - two sibling controls that overlap;
// - a label's text (a button's title among them) that stands out from what
//   is under it by less than TextContrast::kLeast, where it shows; unless
//   it is disabled (or its control is), opaque views or shades drawn after
//   it cover most of it (a screen pushed over it, the shade behind a panel),
//   or something moves on the screen
//   (an animation drawn halfway would be measured).
// Hidden and fully transparent views and what they hold are left out, and
// so are plain containers (views of no class of their own with nothing to
// draw), though not what they hold, and views cut off entirely (as a panel
// waiting off screen). A view marked as meant to clip is never reported
// for its layout, and neither is anything it holds; its text still has to
// be legible. Tolerance: half a point. Main thread only.
class LayoutCheck {
public:
    static constexpr CGFloat kTolerance = 0.5;

    void markMeantToClip(const std::shared_ptr<UIView>& view);
    // Every view that answers yes, present or to come (the cells of a
    // table, say).
    void markMeantToClipWhere(std::function<bool(const UIView&)> which);
    // The windows back to front, then the shown alerts and action sheets.
    std::vector<LayoutFinding> findings() const;
    // A view and what it holds, wherever it stands.
    std::vector<LayoutFinding> findingsIn(UIView& root) const;
    // One line per finding.
    static std::string describe(const std::vector<LayoutFinding>& findings);

private:
    std::vector<std::weak_ptr<UIView>> meant_;
    std::vector<std::function<bool(const UIView&)>> meantWhere_;

    bool isMeant(const UIView& view) const;
};

}  // namespace velora::platform::ui::testing
