#pragma once

#include "platform/ui/controls/UIControl.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A row of dots for the pages of a pager, one of them current. A tap on the
// right half goes one page on, on the left half one back, and sends
// ValueChanged when the page changed. Main thread only.
class UIPageControl : public UIControl {
public:
    using UIControl::UIControl;

    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int pages);
    // Kept between 0 and the last page.
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; setNeedsDisplay(); }
    // A centred row of white dots, the current page's opaque.
    void drawRect(CGRect rect) override;

protected:
    void endTracking(const UITouch& touch) override;

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = false;
};

}  // namespace velora::platform::ui
