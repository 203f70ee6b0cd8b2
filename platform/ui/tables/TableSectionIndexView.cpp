/*
 * Draws the index titles as a centred column of 16-point rows and turns a touch into a title's
 * index for the table. Drawing and hit testing both start from indexTop, so a touch lands on the
 * title seen under it.
 */
#include "platform/ui/tables/TableSectionIndexView.h"

#include "platform/ui/UIFont.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kFontSize = 12;

UIColor titleColor() { return UIColor::colorWithRed(0.38, 0.42, 0.48, 1); }

}  // namespace

TableSectionIndexView::TableSectionIndexView(std::weak_ptr<UITableView> table) : table_(std::move(table)) {
    setBackgroundColor(UIColor::clearColor());
}

void TableSectionIndexView::setTitles(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    setNeedsDisplay();
}

// With 10 titles in a height of 400 the column starts at (400 - 160) / 2 = 120. Titles that need
// more than the height start at 0 and run past the bottom.
CGFloat TableSectionIndexView::indexTop() const {
    return std::max<CGFloat>(0, (bounds().size.height - kRowHeight * static_cast<CGFloat>(titles_.size())) / 2);
}

int TableSectionIndexView::indexAt(CGPoint point) const {
    const CGFloat offset = point.y - indexTop();
    // Tested before the cast, since a negative offset has no valid unsigned value. With the top at
    // 120, a touch at y 150 gives 30 / 16, which is title 1.
    if (offset < 0) return -1;
    const auto index = static_cast<std::size_t>(offset / kRowHeight);
    return index < titles_.size() ? static_cast<int>(index) : -1;
}

void TableSectionIndexView::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const UIFont font = UIFont::boldSystemFontOfSize(kFontSize);
    context->saveGState();
    context->setFillColor(titleColor().CGColor());
    CGFloat top = indexTop();
    for (const std::string& title : titles_) {
        UIStringDrawing::drawInRect(title, {{0, top}, {bounds().size.width, kRowHeight}}, font,
                                    UILineBreakMode::Clip, UITextAlignment::Center);
        top += kRowHeight;
    }
    context->restoreGState();
}

// Acts when the finger comes down, and on the first touch of the set. A touch outside the titles
// does nothing.
void TableSectionIndexView::touchesBegan(const UITouches& touches, const UIEvent& /*event*/) {
    const int index = indexAt(touches.front()->locationInView(this));
    if (index < 0) return;
    if (auto table = table_.lock()) table->sectionIndexTitleTouched(index);
}

}  // namespace velora::platform::ui
