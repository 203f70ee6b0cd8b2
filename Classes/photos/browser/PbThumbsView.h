#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/browser/PbThumbView.h"
#include "Classes/photos/browser/PbThumbsViewDataSource.h"
#include "platform/foundation/Array.h"
#include "platform/ui/UIScrollView.h"

namespace velora::app {

class PbThumbsViewController;

// The thumbnail grid: a scroll view that lays thumbnails out in rows with
// equal gaps and makes views only for the rows on screen and one more,
// taking them from its reuse set and putting the views of rows that scroll
// away back into it. A change of the column count sends every view back
// before the new layout. In the video layout (fromWhere 3) the cells are
// 150 x 200 and carry the play icon and the name and size of movInfArr.
//
// The data source and the controller are not owned. Lives in a
// std::shared_ptr, as views do. Main thread.
class PbThumbsView : public UIScrollView {
public:
    static constexpr int kVideoLayout = 3;
    static constexpr int kAsManyAsFit = INT_MIN;
    static constexpr CGSize kThumbSize{150, 150};
    static constexpr CGSize kVideoThumbSize{150, 200};
    // Below the last row, for the pull-to-refresh header's bounce.
    static constexpr CGFloat kBottomRoom = 169;
    // Video cells lay out 50 points shorter and reach 50 below their frame.
    static constexpr CGFloat kVideoStripRoom = 50;

    explicit PbThumbsView(CGRect frame = {});

    void reloadData();
    std::shared_ptr<PbThumbView> dequeueReusableThumbView();
    void queueReusableThumbViews();
    void layoutSubviews() override;

    std::shared_ptr<PbThumbsViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PbThumbsViewDataSource> source) { dataSource_ = std::move(source); }
    std::shared_ptr<PbThumbsViewController> controller() const { return controller_.lock(); }
    void setController(std::weak_ptr<PbThumbsViewController> controller) { controller_ = std::move(controller); }
    bool thumbsHaveBorder() const { return thumbsHaveBorder_; }
    void setThumbsHaveBorder(bool border) { thumbsHaveBorder_ = border; }
    int thumbsPerRow() const { return thumbsPerRow_; }
    void setThumbsPerRow(int perRow) { thumbsPerRow_ = perRow; }
    CGSize thumbSize() const { return thumbSize_; }
    void setThumbSize(CGSize size) { thumbSize_ = size; }
    int fromWhere() const { return fromWhere_; }
    void setFromWhere(int fromWhere) { fromWhere_ = fromWhere; }
    const ArrayRef& movInfArr() const { return movInfArr_; }
    void setMovInfArr(ArrayRef contents) { movInfArr_ = std::move(contents); }
    CGFloat topMargin() const { return topMargin_; }
    void setTopMargin(CGFloat margin) { topMargin_ = margin; }

    // The laid-out thumbnails and those waiting for reuse.
    std::vector<std::shared_ptr<PbThumbView>> thumbViews() const;
    std::size_t reusableCount() const { return reusableThumbViews_.size(); }
    int firstVisibleIndex() const { return firstVisibleIndex_; }
    int lastVisibleIndex() const { return lastVisibleIndex_; }

private:
    int fromWhere_ = 0;
    ArrayRef movInfArr_;
    std::weak_ptr<PbThumbsViewDataSource> dataSource_;
    std::weak_ptr<PbThumbsViewController> controller_;
    bool thumbsHaveBorder_ = false;
    int thumbsPerRow_ = kAsManyAsFit;
    CGSize thumbSize_ = kThumbSize;
    std::vector<std::shared_ptr<PbThumbView>> reusableThumbViews_;
    int firstVisibleIndex_ = INT_MAX;
    int lastVisibleIndex_ = INT_MIN;
    int lastItemsPerRow_ = INT_MIN;
    CGFloat topMargin_ = 0;

    bool isVideoLayout() const { return fromWhere_ == kVideoLayout; }
    void queueReusable(const std::shared_ptr<PbThumbView>& view);
    void queueThumbsOutside(CGRect visible);
    void dressVideoCell(PbThumbView& view, int index) const;
};

}  // namespace velora::app
