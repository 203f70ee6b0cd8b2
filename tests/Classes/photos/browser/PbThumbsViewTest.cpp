/*
 * Checks the thumbnail grid: how many columns fit a width, where the cells go, and how views are
 * recycled while scrolling. The counting source answers the grid's questions and makes a view only
 * when the grid has none to reuse, so its counter shows how well reuse works. Cells are identified
 * by their tag, which holds the index. Tests that change the offset or frame call layoutSubviews
 * themselves to bring the cells up to date.
 */
#include "Classes/photos/browser/PbThumbsView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Classes/session/content/ContentModel.h"
#include "support/app/ImageLoaderFixture.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// Hands out views the way the screen does: reused ones first.
class CountingSource : public PbThumbsViewDataSource {
public:
    explicit CountingSource(CiWebImageManager* manager) : manager_(manager) {}
    int count = 0;
    // Goes up only when a view is constructed, so reused views leave it unchanged.
    int made = 0;

    int thumbsViewNumberOfThumbs(PbThumbsView&) override { return count; }
    std::shared_ptr<PbThumbView> thumbsViewThumbForIndex(PbThumbsView& grid, int) override {
        if (auto reused = grid.dequeueReusableThumbView()) return reused;
        ++made;
        return std::make_shared<PbThumbView>(CGRect{}, manager_);
    }

private:
    CiWebImageManager* manager_;
};

class PbThumbsViewTest : public ImageLoaderFixture {
protected:
    std::shared_ptr<CountingSource> source = std::make_shared<CountingSource>(manager.get());

    std::shared_ptr<PbThumbsView> grid(CGFloat width, int count, CGFloat height = 670) {
        // The count and the data source must be in place before reloadData, which lays the grid
        // out from them.
        source->count = count;
        auto view = std::make_shared<PbThumbsView>(CGRect{{0, 78}, {width, height}});
        view->setDataSource(source);
        view->reloadData();
        return view;
    }

    // Cells of one column share the same x, so the number of distinct values is the number of
    // columns, as long as one full row has views.
    static std::set<CGFloat> columnsOf(const PbThumbsView& view) {
        std::set<CGFloat> xs;
        for (const auto& thumb : view.thumbViews()) xs.insert(thumb->frame().origin.x);
        return xs;
    }
};

TEST_F(PbThumbsViewTest, ColumnsGapsAndPitchFollowTheWidth) {
    struct Case {
        CGFloat width;
        std::size_t columns;
        CGFloat gap;
    };
    // At 818, five cells of 150 leave 68 for six gaps, 11 each after rounding down. At 752, four
    // cells leave 152 for five gaps, 30 each; a fifth cell would leave only 2. At 150, one cell
    // fills the width.
    for (const Case& c : {Case{818, 5, 11}, Case{752, 4, 30}, Case{150, 1, 0}}) {
        SCOPED_TRACE(c.width);
        auto view = grid(c.width, 12);
        const auto xs = columnsOf(*view);
        ASSERT_EQ(xs.size(), c.columns);
        EXPECT_EQ(*xs.begin(), c.gap);
        const CGFloat pitch = c.gap + 150;
        // Rounds up, so a part-filled row counts: 12 cells in 5 columns make 3 rows, and the
        // height is 3 * 161 + 11 plus the bottom room.
        const std::size_t rows = (12 + c.columns - 1) / c.columns;
        EXPECT_EQ(view->contentSize().height, rows * pitch + c.gap + PbThumbsView::kBottomRoom);
        for (const auto& thumb : view->thumbViews()) {
            const int index = thumb->tag();
            // Whole-number division gives the row: in 5 columns, index 7 is in row 1, at 161 + 11
            // = 172.
            EXPECT_EQ(thumb->frame().origin.y, (index / static_cast<int>(c.columns)) * pitch + c.gap) << index;
        }
    }
    // With no rows, the top gap and the bottom room remain.
    EXPECT_EQ(grid(818, 0)->contentSize().height, 11 + PbThumbsView::kBottomRoom) << "an empty list";
}

// Rows on screen and one more have views; the rest come from reuse as the
// grid scrolls.
TEST_F(PbThumbsViewTest, OnlyTheRowsOnScreenAndOneMoreHaveViewsAndScrollingReusesThem) {
    auto view = grid(818, 1000);
    // 670 / 161 is 4 in whole numbers, and one more row makes 5 rows of 5, so 25 views.
    const std::size_t onScreen = (670 / 161 + 1) * 5;
    EXPECT_EQ(view->thumbViews().size(), onScreen);
    for (int row = 1; row < 40; ++row) {
        view->setContentOffset({0, row * 161.0});
        view->layoutSubviews();
        // While scrolling, a row may be partly visible at each end, so one row above the starting
        // 25 is allowed.
        ASSERT_LE(view->thumbViews().size(), onScreen + 5) << row;
    }
    // At most 35 views are made, although the scroll passes about 40 rows of 5.
    EXPECT_LE(source->made, static_cast<int>(onScreen + 10));
    const auto thumbs = view->thumbViews();
    // The list is searched for the lowest tag, as its order is not relied on. At the last offset,
    // 39 * 161 = 6279, row 38 ends exactly at the top edge, so the first cell is 195.
    const int first = std::min_element(thumbs.begin(), thumbs.end(), [](const auto& a, const auto& b) {
                          return a->tag() < b->tag();
                      })[0]->tag();
    EXPECT_EQ(first, 39 * 5);
}

TEST_F(PbThumbsViewTest, AColumnChangeSendsEveryViewBackBeforeTheNewLayout) {
    auto view = grid(818, 12);
    const auto before = view->thumbViews();
    view->setFrame({{0, 78}, {752, 670}});
    view->layoutSubviews();
    EXPECT_EQ(columnsOf(*view).size(), 4u);
    EXPECT_EQ(view->thumbViews().size(), 12u);
    for (const auto& thumb : view->thumbViews()) {
        // The pitch is now 150 + 30, so tag 6 is in column 2, at 30 + 360 = 390.
        EXPECT_EQ(thumb->frame().origin.x, 30 + (thumb->tag() % 4) * 180) << thumb->tag();
    }
}

// Video cells: 211 between rows, the name and size of their record, and a
// reused cell drops the play icon until the layout gives it back.
TEST_F(PbThumbsViewTest, VideoCellsCarryTheirRecordAndAReusedOneKeepsNoPlayIcon) {
    auto contents = Array::make();
    for (int i = 0; i < 20; ++i) {
        auto content = std::make_shared<ContentModel>();
        content->setContentName("clip " + std::to_string(i) + ".mov");
        content->setContentSize(i == 3 ? "not a number" : "2048");
        contents->push(Value(content));
    }
    // The grid helper is not used here, because the video layout and the records must be set
    // before reloadData builds the cells.
    source->count = 20;
    auto view = std::make_shared<PbThumbsView>(CGRect{{0, 78}, {818, 400}});
    view->setFromWhere(PbThumbsView::kVideoLayout);
    view->setMovInfArr(contents);
    view->setDataSource(source);
    view->reloadData();
    for (const auto& thumb : view->thumbViews()) {
        EXPECT_TRUE(thumb->hasPlayPic());
        EXPECT_EQ(thumb->frame().size.height, 150);
        // The rows are 211 apart for pictures 150 high, which leaves 61 below each one. Tag 7 is
        // in row 1, at 211 + 11 = 222.
        EXPECT_EQ(thumb->frame().origin.y, (thumb->tag() / 5) * 211 + 11);
        EXPECT_EQ(thumb->nameLabel()->text(), "clip " + std::to_string(thumb->tag()) + ".mov");
    }
    const auto thumbs = view->thumbViews();
    const auto third = std::find_if(thumbs.begin(), thumbs.end(), [](const auto& thumb) { return thumb->tag() == 3; });
    ASSERT_NE(third, thumbs.end());
    EXPECT_FALSE((*third)->sizeLabel()->text().empty()) << "a size that is no number reads as none";

    auto reused = view->thumbViews().front();
    // No layout follows, so nothing gives the icon back before the check. The copy in reused keeps
    // the view alive once it has left the grid.
    view->queueReusableThumbViews();
    EXPECT_FALSE(reused->hasPlayPic());
    EXPECT_FALSE(reused->superview());
}

}  // namespace
