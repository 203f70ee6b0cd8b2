/*
 * Lays out only the thumbnails near the visible part of the grid and recycles the rest. Each
 * layout pass works out the columns, gap and rows from the bounds, queues the views that left the
 * screen, and asks the data source for the indexes outside the range of the last pass. That range,
 * firstVisibleIndex_ up to but not including lastVisibleIndex_, is how a pass knows which cells
 * already have views, so emptying the grid has to reset it too.
 */
#include "Classes/photos/browser/PbThumbsView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Classes/session/content/ContentModel.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"

namespace velora::app {

PbThumbsView::PbThumbsView(CGRect frame) : UIScrollView(frame) {}

// Returns a copy, so that callers can take views out of the grid while they go through it.
std::vector<std::shared_ptr<PbThumbView>> PbThumbsView::thumbViews() const {
    std::vector<std::shared_ptr<PbThumbView>> thumbs;
    for (const auto& subview : subviews()) {
        if (auto thumb = std::dynamic_pointer_cast<PbThumbView>(subview)) thumbs.push_back(thumb);
    }
    return thumbs;
}

// The reuse set takes its reference before the superview drops its own. The video parts come off
// so that the view can serve a plain cell next.
void PbThumbsView::queueReusable(const std::shared_ptr<PbThumbView>& view) {
    reusableThumbViews_.push_back(view);
    view->removeFromSuperview();
    view->removePic();
}

void PbThumbsView::queueReusableThumbViews() {
    for (const auto& thumb : thumbViews()) queueReusable(thumb);
    // An empty range, so that the next layout pass asks for every cell afresh.
    firstVisibleIndex_ = INT_MAX;
    lastVisibleIndex_ = INT_MIN;
}

std::shared_ptr<PbThumbView> PbThumbsView::dequeueReusableThumbView() {
    if (reusableThumbViews_.empty()) return nullptr;
    auto view = reusableThumbViews_.back();
    reusableThumbViews_.pop_back();
    return view;
}

void PbThumbsView::reloadData() {
    queueReusableThumbViews();
    layoutSubviews();
    setNeedsLayout();
}

void PbThumbsView::queueThumbsOutside(CGRect visible) {
    for (const auto& thumb : thumbViews()) {
        CGRect frame = thumb->frame();
        // The frame leaves out the strip: a cell at y 0 ends at 150, but its strip reaches 200 and
        // still shows at an offset of 170.
        if (isVideoLayout()) frame.size.height += kVideoStripRoom;
        if (!CGRectIntersectsRect(frame, visible)) queueReusable(thumb);
    }
}

// Needs the full cell frame set just before, since it takes 50 points off the height; a second
// call would take them off again.
void PbThumbsView::dressVideoCell(PbThumbView& view, int index) const {
    view.addPlayPic();
    CGRect frame = view.frame();
    frame.size.height -= kVideoStripRoom;
    view.setFrame(frame);
    const auto content = movInfArr_ ? movInfArr_->get(static_cast<std::size_t>(index)).objectAs<ContentModel>()
                                    : nullptr;
    if (!content) return;
    view.nameLabel()->setText(content->contentName().value_or(""));
    const std::string size = content->contentSize().value_or("");
    view.sizeLabel()->setText(UpDownloaderCommon::sizePresent(std::atoll(size.c_str())));
}

void PbThumbsView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (isVideoLayout()) thumbSize_ = kVideoThumbSize;
    const CGRect shown = bounds();
    const CGFloat width = std::floor(shown.size.width);
    const CGFloat height = std::floor(shown.size.height);

    int columns = thumbsPerRow_ != kAsManyAsFit ? thumbsPerRow_ : static_cast<int>(std::floor(width / thumbSize_.width));
    // A remainder under 5 points is too little for the gaps, so a column is given up: width 753
    // fits five of 150 but leaves 3, and four are laid out.
    if (width - columns * thumbSize_.width < 5) --columns;
    columns = std::max(columns, 1);
    // The columns laid out, not those that would fit: a width that loses a
    // column to the margin moves every view too.
    if (columns != lastItemsPerRow_) queueReusableThumbViews();
    lastItemsPerRow_ = columns;
    // Six columns have seven gaps: width 1024 leaves 124, and 124 / 7 rounds to 18.
    const CGFloat gap = std::round((width - columns * thumbSize_.width) / (columns + 1));

    auto source = dataSource_.lock();
    const int count = source ? std::max(0, source->thumbsViewNumberOfThumbs(*this)) : 0;
    // Rounds up, so that 13 thumbnails in 6 columns take 3 rows.
    const int rows = (count + columns - 1) / columns;
    const CGFloat pitch = std::floor(gap + thumbSize_.height);
    setContentSize({width, rows * pitch + gap + kBottomRoom});

    const int rowsOnScreen = pitch > 0 ? static_cast<int>(height / pitch) : 0;
    // Pulling the grid down past its top gives a negative offset, which counts as row 0.
    const int firstRow = std::max(0, static_cast<int>(std::floor(shown.origin.y / pitch)));
    queueThumbsOutside({{shown.origin.x, std::max<CGFloat>(shown.origin.y, 0)}, {shown.size.width, height + pitch}});
    if (movInfArr_ && movInfArr_->size() == 0) return;

    const int start = std::max(0, firstRow * columns);
    // With 6 columns, first row 2 and 4 rows on screen, the indexes run from 12 up to 42, or to
    // the count if that is smaller.
    const int end = std::min(count, columns * (firstRow + rowsOnScreen + 1));
    CGPoint position{gap, firstRow * pitch + gap + topMargin_};
    for (int index = start; index < end; ++index) {
        const bool hasView = index >= firstVisibleIndex_ && index < lastVisibleIndex_;
        if (!hasView && source) {
            if (auto thumb = source->thumbsViewThumbForIndex(*this, index)) {
                thumb->setFrame({position, thumbSize_});
                if (isVideoLayout()) dressVideoCell(*thumb, index);
                // The tag is the index that a tap or long press hands to the controller.
                thumb->setTag(index);
                thumb->setHasBorder(thumbsHaveBorder_);
                addSubview(thumb);
            }
        }
        if ((index + 1) % columns == 0) {
            position = {gap, position.y + thumbSize_.height + gap};
        } else {
            position.x += thumbSize_.width + gap;
        }
    }
    // Stored after the loop, which still compares against the range of the previous pass.
    firstVisibleIndex_ = start;
    lastVisibleIndex_ = end;
}

}  // namespace velora::app
