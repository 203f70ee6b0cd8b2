/*
 * Shows a table with a scripted data source and drives it by taps, drags and swipes, checking cell
 * reuse, geometry, selection, editing, row updates and the section index. One object serves as
 * both data source and delegate: it answers from plain fields that tests change directly, counts
 * the questions it gets and logs the calls it hears. Tests set those fields, show the table, act
 * through the driver, and then compare the log and the table's state. After a change to the row
 * counts, the table has to be told by a matching update or a reload.
 */
#include "platform/ui/tables/UITableView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/tables/TableSectionIndexView.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

using Log = std::vector<std::string>;
using Paths = std::vector<NSIndexPath>;

// Rows named "s.r", cells of style value 1 reused under "cell"; counts what
// it is asked and records what its delegate hears.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Row count by section. Changing it does not inform the table.
    std::vector<int> rows;
    // Serves as both the section headers and the index along the edge. It is either empty, which
    // means no titles, or has one entry for each section, because headers are looked up by section
    // number.
    std::vector<std::string> indexTitles;
    // Rows without an entry answer with no height and get the table's default.
    std::map<NSIndexPath, CGFloat> heights;
    // Stands for a data source that does not implement the commit call. When false, a swipe offers
    // no delete button.
    bool commits = true;
    bool refuseSelection = false;
    UITableViewCellEditingStyle editingStyle = UITableViewCellEditingStyleDelete;
    int cellsMade = 0;
    // Compared with cellsMade, this shows how often a cell was reused: 1000 asked and 18 made
    // would mean 982 reuses.
    int cellsAsked = 0;
    int rowCountsAsked = 0;
    Log events;

    explicit Rows(std::vector<int> counts) : rows(std::move(counts)) {}

    int numberOfSectionsInTableView(UITableView&) override { return static_cast<int>(rows.size()); }
    int tableViewNumberOfRowsInSection(UITableView&, int section) override {
        ++rowCountsAsked;
        return rows[static_cast<std::size_t>(section)];
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                    const NSIndexPath& path) override {
        ++cellsAsked;
        auto cell = table.dequeueReusableCellWithIdentifier("cell");
        if (!cell) {
            ++cellsMade;
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "cell");
        }
        // The text is set on new and reused cells alike. A reused cell would otherwise still show
        // the row it served before.
        cell->textLabel()->setText(format("%d.%d", path.section(), path.row()));
        // Only the first row sets an accessory; reused cells keep it.
        if (path == NSIndexPath(0, 0)) cell->setAccessoryType(UITableViewCellAccessoryType::Checkmark);
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, int section) override {
        if (indexTitles.empty()) return std::nullopt;
        return indexTitles[static_cast<std::size_t>(section)];
    }
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView&) override { return indexTitles; }
    // The first section refuses editing unless it is the sole one. With counts {2, 5} section 0
    // cannot be edited, while with {1} it can.
    bool tableViewCanEditRowAtIndexPath(UITableView&, const NSIndexPath& path) override { return path.section() != 0 || rows.size() == 1; }
    bool respondsToCommitEditingStyle() const override { return commits; }
    void tableViewCommitEditingStyle(UITableView& table, UITableViewCellEditingStyle style,
                                     const NSIndexPath& path) override {
        events.push_back("commit " + path.description());
        if (style != UITableViewCellEditingStyleDelete) return;
        // The count goes down before the table is told, because the table checks its old count and
        // the update against the new answer: 5 rows less 1 deleted must be 4.
        --rows[static_cast<std::size_t>(path.section())];
        table.deleteRowsAtIndexPaths({path}, UITableViewRowAnimation::Fade);
    }

    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        auto found = heights.find(path);
        return found == heights.end() ? std::nullopt : std::optional(found->second);
    }
    // Logs nothing as long as the cell's text fits its row. An exact comparison of the log
    // therefore also proves that no displayed cell carried another row's text.
    void tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath& path) override {
        if (cell.textLabel()->text() != format("%d.%d", path.section(), path.row())) events.push_back("wrong cell");
    }
    // The request is logged before the answer, so a refused tap still leaves a willSelect entry.
    // No value means the row must not be selected.
    std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        events.push_back("willSelect " + path.description());
        if (refuseSelection) return std::nullopt;
        return path;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        events.push_back("didSelect " + path.description());
    }
    void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        events.push_back("didDeselect " + path.description());
    }
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return editingStyle;
    }
};

// The table is 748 points high, which is exactly 17 rows of 44.
class UITableViewTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<UITableView> table = std::make_shared<UITableView>(CGRect{{0, 20}, {1024, 748}});
    std::shared_ptr<Rows> rows;

    // Data source and delegate are attached before the table is shown, so its first layout already
    // has rows. Tests that need titles or heights build the source themselves, since those have to
    // be in place by then too.
    void show(std::vector<int> counts) {
        rows = std::make_shared<Rows>(std::move(counts));
        table->setDataSource(rows);
        table->setDelegate(rows);
        driver.show(table);
    }
    // Hands over the log and leaves it empty, so the next comparison sees just what happened
    // since.
    Log takeEvents() { return std::exchange(rows->events, {}); }
};

TEST_F(UITableViewTest, ThousandRowsMakeCellsOnlyForRowsInViewAndReuseThemWhileScrolling) {
    show({1000});
    // 748 / 44 is 17, the number of cells the first screen needs.
    const std::size_t inView = static_cast<std::size_t>(std::ceil(748.0 / UITableView::kDefaultRowHeight));
    EXPECT_EQ(table->visibleCells().size(), inView);
    EXPECT_EQ(rows->cellsMade, static_cast<int>(inView));
    EXPECT_EQ(table->contentSize().height, 1000 * UITableView::kDefaultRowHeight);

    // Stops when the last row is in view. The limit of 200 drags ends the test even if the table
    // does not scroll.
    for (int screen = 0; screen < 200 && table->indexPathsForVisibleRows().back().row() < 999; ++screen) {
        driver.drag(*table, {512, 40}, 8);
    }
    // One more than fits, because a table scrolled by part of a row shows pieces of 18: the top
    // one is cut and another comes in below.
    EXPECT_LE(rows->cellsMade, static_cast<int>(inView) + 1);
    // The 17 rows of the first screen were asked for already, so at least the other 983 have to be
    // asked for on the way down.
    EXPECT_GE(rows->cellsAsked, 1000 - static_cast<int>(inView));
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), NSIndexPath(999, 0));
    EXPECT_TRUE(takeEvents().empty()) << "every row shows its own text when displayed";
}

TEST_F(UITableViewTest, ReusedCellKeepsWhatTheDataSourceDidNotReset) {
    show({100});
    ASSERT_EQ(table->cellForRowAtIndexPath({0, 0})->accessoryType(), UITableViewCellAccessoryType::Checkmark);
    // Sends the cell of row 0 out of view and into reuse, with its checkmark still set.
    driver.scrollTableToRow(*table, {40, 0});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr) << "out of view";

    bool kept = false;
    // The data source gives the checkmark to row 0 alone, so finding it on a row near 40 means
    // that the table handed the cell back without resetting it. Applications have to clear such
    // properties themselves.
    for (const auto& cell : table->visibleCells()) {
        kept = kept || cell->accessoryType() == UITableViewCellAccessoryType::Checkmark;
    }
    EXPECT_TRUE(kept);
}

TEST_F(UITableViewTest, RowsTakeTheirOwnHeightsAndSectionsTheirHeaders) {
    rows = std::make_shared<Rows>(std::vector<int>{2, 3});
    rows->indexTitles = {"A", "B"};
    // An index path takes the row first and the section second, so this is row 1 of section 0. Its
    // description prints them the other way round, as [0, 1].
    rows->heights[{1, 0}] = 100;
    table->setDataSource(rows);
    table->setDelegate(rows);
    driver.show(table);

    const CGFloat header = UITableView::kPlainSectionHeaderHeight;
    // Row 1 starts below the header and the 44 points of row 0.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (CGRect{{0, header + 44}, {1024, 100}}));
    // Section 1 begins at header + 44 + 100, and its own header comes before its first row, which
    // gives 2 * header + 144.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (CGRect{{0, 2 * header + 144}, {1024, 44}}));
    // Row 1 covers header + 44 up to header + 144, so header + 100 is inside it and header + 150
    // is already past it.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, header + 100}), NSIndexPath(1, 0));
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, header + 150})) << "the header of section 1";
    EXPECT_EQ(driver.tableText(*table),
              "table 2 sections index A B\n"
              "section 0 \"A\" 2 rows\n"
              "  [0, 0] \"0.0\" checkmark\n"
              "  [0, 1] \"0.1\"\n"
              "section 1 \"B\" 3 rows\n"
              "  [1, 0] \"1.0\"\n"
              "  [1, 1] \"1.1\"\n"
              "  [1, 2] \"1.2\"\n");
    EXPECT_NE(driver.viewWithText("B"), nullptr) << "the header title shows";
}

// A plain table's header stays at the top while its section's rows scroll
// under it, and the next section's header pushes it up.
TEST_F(UITableViewTest, PlainHeadersStayAtTheTopWhileTheirRowsScroll) {
    rows = std::make_shared<Rows>(std::vector<int>{30, 30});
    rows->indexTitles = {"A", "B"};
    table->setDataSource(rows);
    table->setDelegate(rows);
    driver.show(table);
    const CGFloat header = UITableView::kPlainSectionHeaderHeight;
    // One header and 30 rows of 44, so header + 1320.
    const CGFloat sectionBottom = CGRectGetMaxY(table->rectForSection(0));
    // The offsets cover rest, the middle of the section, 10 points before the next header touches,
    // and 5 points after. In the last case the table is at 1325 but the header stays at 1320, so 5
    // points of it are pushed out at the top.
    const struct {
        CGFloat offset;
        CGFloat headerTop;
    } cases[] = {{0, 0}, {300, 300}, {sectionBottom - header - 10, sectionBottom - header - 10},
                 {sectionBottom - header + 5, sectionBottom - header}};
    for (const auto& scrolled : cases) {
        table->setContentOffset({0, scrolled.offset});
        // Headers are placed during layout, so the new offset has to be laid out before the frame
        // is read.
        table->layoutIfNeeded();
        auto title = driver.viewWithText("A");
        ASSERT_NE(title, nullptr) << "at " << scrolled.offset;
        // The label's parent is the header view. Its frame is in content coordinates, so a header
        // that stays at the top has a y equal to the offset.
        EXPECT_EQ(title->superview()->frame().origin.y, scrolled.headerTop) << "at " << scrolled.offset;
    }
}

// A grouped table's rows lie in boxes inset from its sides, more on a wide
// table; their contents and accessories stay inside the box.
TEST(UITableViewGroupedTest, RowsKeepTheirContentInsideTheSectionBox) {
    // One width on each side of 400, where the inset changes from 10 to 45.
    for (const CGFloat width : {320.0, 1024.0}) {
        UIDriver driver;
        auto rows = std::make_shared<Rows>(std::vector<int>{2});
        auto table = std::make_shared<UITableView>(CGRect{{0, 20}, {width, 400}}, UITableViewStyle::Grouped);
        table->setDataSource(rows);
        driver.show(table);
        table->layoutIfNeeded();
        const CGFloat inset = UITableView::groupedInset(width);
        EXPECT_EQ(inset, width < 400 ? 10 : 45);
        auto cell = table->cellForRowAtIndexPath({0, 0});
        ASSERT_NE(cell, nullptr);
        cell->layoutIfNeeded();
        // The cell itself spans the table and its content view starts at the inset, so contents
        // are kept in the box by the cell's layout.
        EXPECT_EQ(cell->contentView()->frame().origin.x, inset) << width;
        auto mark = driver.viewWithAccessibilityLabel("checkmark");
        ASSERT_NE(mark, nullptr);
        // Row 0 is the one with the checkmark. It may reach 310 on the narrow table and 979 on the
        // wide one.
        EXPECT_LE(CGRectGetMaxX(mark->frame()), width - inset) << width;
    }
}

TEST_F(UITableViewTest, TapSelectsAfterAskingAndTakesTheSelectionFromTheRowBefore) {
    show({20});
    driver.tapRow(*table, {3, 0});
    driver.tapRow(*table, {5, 0});
    // The old row is given up between the question and the confirmation of the new one, so a
    // refusal can still leave the old selection untouched.
    EXPECT_EQ(takeEvents(), (Log{"willSelect [0, 3]", "didSelect [0, 3]", "willSelect [0, 5]", "didDeselect [0, 3]",
                                 "didSelect [0, 5]"}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (Paths{{5, 0}}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({5, 0})->isSelected());

    rows->refuseSelection = true;
    driver.tapRow(*table, {7, 0});
    // The refused row 7 changes nothing, and row 5 is still selected.
    EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath(5, 0));
    table->deselectRowAtIndexPath({5, 0}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(UITableViewTest, SwipeOffersDeleteAndTheConfirmationCommitsIt) {
    show({2, 5});
    driver.swipeRow(*table, {1, 1});
    auto cell = table->cellForRowAtIndexPath({1, 1});
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(cell->deleteConfirmationButton()->currentTitle(), "删除");

    driver.tap(*cell->deleteConfirmationButton());
    EXPECT_EQ(takeEvents(), (Log{"commit [1, 1]"}));
    // The commit call lowered the count from 5 to 4 and deleted the row in the table, so both
    // agree.
    EXPECT_EQ(table->numberOfRowsInSection(1), 4);
    // This place is now taken by the row that used to be 1.2. Its text reads 1.1, so the cell was
    // filled again for its new position and not just moved.
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1})->textLabel()->text(), "1.1");
    EXPECT_FALSE(table->indexPathForDeleteConfirmation());
}

TEST_F(UITableViewTest, SwipeOffersNothingWhereRowsCannotBeDeleted) {
    show({2, 5});
    // Two separate reasons withhold the button: here the row may not be edited, and further down
    // the row may be edited but the data source takes no commits.
    driver.swipeRow(*table, {0, 0});
    EXPECT_FALSE(table->indexPathForDeleteConfirmation()) << "section 0 cannot be edited";

    rows->commits = false;
    driver.swipeRow(*table, {1, 1});
    EXPECT_FALSE(table->indexPathForDeleteConfirmation()) << "the data source commits nothing";
}

TEST_F(UITableViewTest, TapElsewhereTakesTheConfirmationAwayWithoutSelecting) {
    show({1});
    driver.swipeRow(*table, {0, 0});
    ASSERT_TRUE(table->indexPathForDeleteConfirmation());
    // The tap hits the very row that offers the deletion. It is used up by closing the offer, so
    // the delegate is not even asked about a selection.
    driver.tapRow(*table, {0, 0});
    EXPECT_FALSE(table->indexPathForDeleteConfirmation());
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(UITableViewTest, MultiSelectMarksToggleRowsWhileEditing) {
    show({10});
    // Set before editing starts, so that the rows get selection marks in place of delete controls.
    rows->editingStyle = UITableViewCellEditingStyleMultiSelect;
    table->setEditing(true, true);
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 0})->editingControl()->accessibilityLabel(), "selection mark");

    driver.tapRow(*table, {2, 0});
    driver.tapRow(*table, {4, 0});
    // The second tap on row 2 takes its mark off and leaves row 4 alone. It is reported as
    // didDeselect without a willSelect before it, and marking row 4 did not unmark row 2 as a
    // plain selection would.
    driver.tapRow(*table, {2, 0});
    EXPECT_EQ(table->indexPathsForSelectedRows(), (Paths{{4, 0}}));
    EXPECT_EQ(takeEvents(), (Log{"willSelect [0, 2]", "didSelect [0, 2]", "willSelect [0, 4]", "didSelect [0, 4]",
                                 "didDeselect [0, 2]"}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({4, 0})->editingControl()->isSelected());

    // Leaving the editing mode drops both the marks and the controls that showed them.
    table->setEditing(false);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
    EXPECT_EQ(table->cellForRowAtIndexPath({4, 0})->editingControl(), nullptr);
}

TEST_F(UITableViewTest, DeleteControlWhileEditingShowsTheConfirmation) {
    show({3});
    table->setEditing(true);
    auto cell = table->cellForRowAtIndexPath({1, 0});
    // The control merely opens the confirmation. Nothing is committed until the button is tapped
    // as well.
    driver.tap(*cell->editingControl());
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    driver.tap(*cell->deleteConfirmationButton());
    EXPECT_EQ(takeEvents(), (Log{"commit [0, 1]"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(UITableViewTest, UpdatesThatDoNotAddUpRaiseAndSelectionsFollowTheirRows) {
    show({10});
    table->selectRowAtIndexPath(NSIndexPath(6, 0), false, UITableViewScrollPosition::None);
    // The source is brought to its final state first: 10 rows less the two deleted below.
    rows->rows[0] = 8;
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({{1, 0}, {2, 0}}, UITableViewRowAnimation::None);
    table->endUpdates();
    // Rows 1 and 2 were above the selected row 6, so the same row is now number 4.
    EXPECT_EQ(table->indexPathsForSelectedRows(), (Paths{{4, 0}}));

    rows->rows[0] = 7;
    // The table knows 8 rows and is told of one more, which makes 9, but the source answers 7.
    // Such a mismatch raises an exception.
    EXPECT_THROW(table->insertRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimation::Fade), Exception);
}

TEST_F(UITableViewTest, ReloadAsksTheRowCountsAgainAndForgetsTheSelection) {
    show({10});
    table->selectRowAtIndexPath(NSIndexPath(1, 0), false, UITableViewScrollPosition::None);
    // Taken before the reload, since showing the table has already asked for the counts.
    const int asked = rows->rowCountsAsked;
    rows->rows[0] = 3;
    table->reloadData();
    EXPECT_GT(rows->rowCountsAsked, asked);
    // Three rows of 44 need 132 points, so the whole table is in view and no cell of the former
    // ten may remain.
    EXPECT_EQ(table->visibleCells().size(), 3u);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(UITableViewTest, SectionIndexIsDrawnAlongTheRightEdgeAndTouchedThere) {
    rows = std::make_shared<Rows>(std::vector<int>{20, 20, 20, 20});
    rows->indexTitles = {"A", "B", "C", "D"};
    table->setDataSource(rows);
    table->setDelegate(rows);
    driver.show(table);
    const auto index = table->sectionIndexView();
    ASSERT_NE(index, nullptr);
    const CGRect shown = table->bounds();
    // The column starts at the table's top right corner and is as high as the visible part, not as
    // the content.
    EXPECT_EQ(index->frame(), (CGRect{{shown.size.width - TableSectionIndexView::kWidth, 0},
                                      {TableSectionIndexView::kWidth, shown.size.height}}));

    driver.tapSectionIndexTitle(*table, "C");
    // Section 2 is the third, so its first row has to be at the top after a tap on C.
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), NSIndexPath(0, 2));
    // The index is a subview of the scrolling table, so its origin has to follow the offset or it
    // would scroll away with the rows.
    EXPECT_EQ(index->frame().origin.y, table->contentOffset().y) << "the index stays in view over the rows";

    // Below the last title the column takes the touch and does nothing.
    const CGFloat x = TableSectionIndexView::kWidth / 2;
    // Four titles end 4 row heights below the top of the index, so 5 is past the last one.
    driver.tapAt(driver.screenPointIn(*index, {x, index->indexTop() + 5 * TableSectionIndexView::kRowHeight}));
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), NSIndexPath(0, 2));
    // Half a row height is the middle of the first title, which leads back to section 0.
    driver.tapAt(driver.screenPointIn(*index, {x, index->indexTop() + 0.5 * TableSectionIndexView::kRowHeight}));
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), NSIndexPath(0, 0));

    rows->indexTitles.clear();
    table->reloadData();
    EXPECT_EQ(table->sectionIndexView(), nullptr);
    // The local pointer keeps the old index view alive, so the test can see that it was taken out
    // of the table and not merely forgotten.
    EXPECT_EQ(index->superview(), nullptr);
}

TEST_F(UITableViewTest, ABackgroundViewAndAnIndexKeptInPlaceAskForNoFurtherLayout) {
    rows = std::make_shared<Rows>(std::vector<int>{20, 20});
    rows->indexTitles = {"A", "B"};
    // The view starts with an empty frame, so the table's layout has something to put in place.
    table->setBackgroundView(std::make_shared<UIView>(CGRect{}));
    table->setDataSource(rows);
    table->setDelegate(rows);
    driver.show(table);
    // One turn without waiting uses up the work left from showing the table. Whatever is ready
    // after it was asked for by the layout itself.
    RunLoop::main().runOnce(RunLoop::kDefaultMode, Duration::zero());
    EXPECT_FALSE(RunLoop::main().hasWorkReady()) << "a layout that asks for another one runs on every turn";
    // The background lies behind the other subviews and the index in front of them. A layout that
    // puts them there again without need would change the view tree and ask for another pass.
    EXPECT_EQ(table->subviews().front(), table->backgroundView());
    EXPECT_EQ(table->subviews().back(), table->sectionIndexView());
}

TEST_F(UITableViewTest, IndexTitleAndScrollToRowBringRowsIntoView) {
    rows = std::make_shared<Rows>(std::vector<int>{30, 30, 30});
    rows->indexTitles = {"A", "B", "#"};
    table->setDataSource(rows);
    table->setDelegate(rows);
    driver.show(table);

    driver.tapSectionIndexTitle(*table, "#");
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), NSIndexPath(0, 2));

    // Without animation the offset is final when the call returns. Bottom puts row 25 at the lower
    // edge, so it is the last visible one.
    table->scrollToRowAtIndexPath({25, 0}, UITableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), NSIndexPath(25, 0));
    table->scrollToRowAtIndexPath({10, 0}, UITableViewScrollPosition::Top, true);
    // The animated scroll moves with the driver's clock. One tick beyond its duration makes sure
    // the last step has been taken before the rows are read.
    driver.advance(UIScrollView::kAnimationDuration + UIDriver::kTick);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), NSIndexPath(10, 0));
}

}  // namespace
