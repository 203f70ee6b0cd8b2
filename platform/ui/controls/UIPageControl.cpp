/*
 * Draws a row of page dots and turns a tap into a step of one page. The setters and the tap all go
 * through setCurrentPage, which keeps the page in range and asks for a redraw, so the same limits
 * hold for program calls and for touches. A static initialiser registers how the control reads as
 * text, counting pages from 1.
 */
#include "platform/ui/controls/UIPageControl.h"

#include <algorithm>

#include "platform/foundation/Format.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The base views read one as "page N of M".
[[maybe_unused]] const bool kPageControlReadAsText = [] {
    ViewText::addReaderOf<UIPageControl>([](const UIPageControl& pages) {
        return format("page %d of %d", pages.currentPage() + 1, pages.numberOfPages());
    });
    return true;
}();

}  // namespace

void UIPageControl::setNumberOfPages(int pages) {
    numberOfPages_ = std::max(pages, 0);
    // The current page may now lie past the end: page 4 of 5, cut to 3 pages, becomes page 2.
    setCurrentPage(currentPage_);
}

void UIPageControl::setCurrentPage(int page) {
    // The inner max keeps the upper bound at 0 when there are no pages, since std::clamp needs
    // bounds in order.
    currentPage_ = std::clamp(page, 0, std::max(numberOfPages_ - 1, 0));
    setNeedsDisplay();
}

void UIPageControl::endTracking(const UITouch& touch) {
    if (!isTouchInside()) return;
    const int before = currentPage_;
    const bool forward = touch.locationInView(this).x >= CGRectGetMidX(bounds());
    // At the first or last page the clamp can undo the step; the comparison below then keeps the
    // event from being sent.
    setCurrentPage(currentPage_ + (forward ? 1 : -1));
    if (currentPage_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

namespace {
constexpr CGFloat kDotDiameter = 7;
constexpr CGFloat kDotPitch = 16;
constexpr CGFloat kOtherPageAlpha = 0.35;
}  // namespace

void UIPageControl::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context || numberOfPages_ <= 0 || (hidesForSinglePage_ && numberOfPages_ == 1)) return;
    const CGRect bounds = this->bounds();
    const CGFloat rowWidth = (numberOfPages_ - 1) * kDotPitch;
    // Three pages make a row 32 wide between outer centres, so the first dot sits 16 left of the
    // middle.
    const CGFloat firstX = CGRectGetMidX(bounds) - rowWidth / 2;
    for (int page = 0; page < numberOfPages_; ++page) {
        ControlAppearance::fillCircle(*context, {firstX + page * kDotPitch, CGRectGetMidY(bounds)}, kDotDiameter / 2,
                                      Color::white(1, page == currentPage_ ? 1 : kOtherPageAlpha));
    }
}

}  // namespace velora::platform::ui
