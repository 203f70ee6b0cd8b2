/*
 * Lays out a row of bar items and paints the bar behind them. setItems swaps the item views in and
 * out of the toolbar, and both it and layoutSubviews end in placeItems, which computes the
 * positions afresh from the current bounds. itemViews_ remembers which subviews came from items,
 * so that other subviews survive a change of items.
 */
#include "platform/ui/controllers/UIToolbar.h"

#include <algorithm>
#include <utility>

#include "platform/ui/controllers/BarAppearance.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIToolbar::UIToolbar(CGRect frame) : UIView(frame) { setAutoresizingMask(UIViewAutoresizingFlexibleWidth); }

void UIToolbar::setItems(std::vector<UIBarButtonItemRef> items, bool /*animated*/) {
    assertMainThread();
    // A view that has meanwhile moved to another superview is left there.
    for (const auto& view : std::exchange(itemViews_, {})) {
        if (view->superview().get() == this) view->removeFromSuperview();
    }
    items_ = std::move(items);
    for (const auto& item : items_) {
        if (auto view = item->view()) {
            addSubview(view);
            itemViews_.push_back(view);
        }
    }
    placeItems();
}

void UIToolbar::layoutSubviews() { placeItems(); }

void UIToolbar::placeItems() {
    CGFloat fixed = 0;
    int flexible = 0;
    for (const auto& item : items_) {
        if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
            ++flexible;
        } else {
            fixed += item->barWidth();
        }
    }
    const CGFloat gaps = items_.empty() ? 0 : kItemSpacing * static_cast<CGFloat>(items_.size() - 1);
    // With a width of 320 and items of 50, flexible and 60, fixed is 110, gaps 20 and free 320 -
    // 24 - 110 - 20 = 166. The views then start at 12 and 248, and the last ends at 308, one
    // margin from the edge. When the items don't fit, free is 0 and the row runs on past the right
    // margin.
    const CGFloat free = std::max<CGFloat>(0, bounds().size.width - 2 * kEdgeMargin - fixed - gaps);
    const CGFloat flexibleWidth = flexible ? free / flexible : 0;
    const CGFloat height = bounds().size.height;
    CGFloat x = kEdgeMargin;
    for (const auto& item : items_) {
        if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
            // A flexible space counts as an item in gaps, so it takes its spacing as well.
            x += flexibleWidth + kItemSpacing;
            continue;
        }
        const CGFloat width = item->barWidth();
        if (auto view = item->view()) {
            const CGFloat viewHeight = view->bounds().size.height;
            view->setFrame({{x, (height - viewHeight) / 2}, {width, viewHeight}});
        }
        x += width + kItemSpacing;
    }
}

void UIToolbar::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    BarAppearance::drawBackground(*context, bounds(), barStyle_, tintColor_);
    // Plain items show their title or icon alone.
    for (const auto& item : items_) BarAppearance::drawItemFrame(*context, *item, *this, barStyle_, tintColor_, false);
}

}  // namespace velora::platform::ui
