/*
 * Keeps the current page within the page count and turns a tap on either half of the control into
 * a step of one page.
 */
#include "platform/ui/UIPageControl.h"

#include <algorithm>

#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void UIPageControl::setNumberOfPages(int pages) {
    numberOfPages_ = std::max(pages, 0);
    setCurrentPage(currentPage_);
}

void UIPageControl::setCurrentPage(int page) {
    // With no pages the upper bound is max(-1, 0) = 0, so the page is 0.
    currentPage_ = std::clamp(page, 0, std::max(numberOfPages_ - 1, 0));
    setNeedsDisplay();
}

void UIPageControl::endTracking(const UITouch& touch) {
    if (!isTouchInside()) return;
    const int before = currentPage_;
    const bool forward = touch.locationInView(this).x >= CGRectGetMidX(bounds());
    setCurrentPage(currentPage_ + (forward ? 1 : -1));
    // A tap past the first or last page is clamped back and sends nothing.
    if (currentPage_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

}  // namespace velora::platform::ui
