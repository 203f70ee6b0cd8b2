/*
 * Lays out rows and section titles from a data source and delegate, and keeps cells just for the
 * rows in view. computeGeometry asks for counts, titles and heights and stores them in sections_;
 * layout then turns the visible rectangle into index paths, recycles cells that left it and
 * fetches those that came in. Row and section changes are gathered in pending_, checked against
 * the data source's new counts and followed by a fresh fetch of the visible cells. Selection and
 * the open delete confirmation are kept by index path, not by cell, so they survive recycling. The
 * table must be owned by a shared_ptr, because layout calls shared_from_this.
 */
#include "platform/ui/tables/UITableView.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/CellAppearance.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/PlatformTitles.h"
#include "platform/ui/tables/TableSectionIndexView.h"
#include "platform/ui/tables/TableSectionTitleView.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/gestures/UISwipeGestureRecognizer.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// A sideways swipe over the rows, which offers to delete one.
class RowSwipe final : public UISwipeGestureRecognizer {
public:
    // The directions are bits, so one recognizer serves swipes to either side.
    RowSwipe() { setDirection(UISwipeGestureRecognizerDirectionLeft | UISwipeGestureRecognizerDirectionRight); }

protected:
    void moved(const UITouches& touches) override {
        UISwipeGestureRecognizer::moved(touches);
        // The cast relies on this recognizer being attached to a UITableView, as the table's
        // constructor does. The row is the one under the point where the finger came down, not
        // where it was lifted.
        auto table = static_cast<UITableView*>(attachedView());
        if (table && state() == UIGestureRecognizerState::Ended) table->rowSwiped(startLocationInView(table));
    }
};

// The platform's grouped background: grey with fine vertical pinstripes.
UIColor groupedBackgroundColor() {
    // Built on first use and shared by the grouped tables after that. The tile is 7 points wide
    // and 1 high: 4 darker points, then 3 lighter ones, which repeat into vertical stripes.
    static const UIColor color = [] {
        constexpr int kStripe = 4, kPeriod = 7;
        auto bitmap = BitmapContext::create({kPeriod, 1}, true);
        bitmap->context().setFillColor(Color::rgb(0.77, 0.8, 0.83));
        bitmap->context().fillRect({{0, 0}, {kStripe, 1}});
        bitmap->context().setFillColor(Color::rgb(0.8, 0.82, 0.85));
        bitmap->context().fillRect({{kStripe, 0}, {kPeriod - kStripe, 1}});
        return UIColor::colorWithPatternImage(std::make_shared<const UIImage>(*bitmap->image()));
    }();
    return color;
}

// Edges that merely touch do not count: a header that ends at 100 is out of view when the visible
// part starts at 100.
bool intersects(CGFloat top, CGFloat bottom, CGRect shown) {
    return bottom > CGRectGetMinY(shown) && top < CGRectGetMaxY(shown);
}

}  // namespace

// The style decides the default section heights: in a plain table they are the height of a title
// strip, in a grouped one the space between sections.
UITableView::UITableView(CGRect frame, UITableViewStyle style)
    : UIScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == UITableViewStyle::Plain ? kPlainSectionHeaderHeight : kGroupedSectionSpacing),
      sectionFooterHeight_(style == UITableViewStyle::Plain ? kPlainSectionHeaderHeight : kGroupedSectionSpacing) {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == UITableViewStyle::Plain ? UIColor::whiteColor() : groupedBackgroundColor());
    addGestureRecognizer(std::make_shared<RowSwipe>());
}

UITableView::~UITableView() = default;

// Narrow tables get a slim margin and wide ones a broad one: 320 gives 10, while 400 and above
// give 45. Section titles use the same value to line up with the section's box.
CGFloat UITableView::groupedInset(CGFloat tableWidth) { return tableWidth < 400 ? 10 : 45; }

// The cells on screen belong to the old source, so they go at once. The new source is not asked
// for anything until the next layout or another call that needs the geometry.
void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    recycleVisibleCells();
    loaded_ = false;
    setNeedsLayout();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
    tableDelegate_ = delegate;
    UIScrollView::setDelegate(std::weak_ptr<UIScrollViewDelegate>(delegate.lock()));
    // Heights can come from the delegate, so a geometry worked out with the old one no longer
    // holds. Before the first load there is nothing to redo.
    if (loaded_) computeGeometry();
}

void UITableView::setRowHeight(CGFloat height) {
    rowHeight_ = height;
    if (loaded_) computeGeometry();
}

void UITableView::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 puts it behind the rows. updateVisibleCells counts on this and inserts cells at
    // index 1 while there is a background view.
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header view pushes the sections down by its height, so their stored tops have to be
    // worked out again.
    if (loaded_) computeGeometry();
    setNeedsLayout();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (loaded_) computeGeometry();
    setNeedsLayout();
}

// --- Geometry

void UITableView::loadIfNeeded() {
    if (!loaded_) computeGeometry();
}

// The delegate's height comes first, even if it is zero. Without one, a grouped section keeps some
// space even when it has no title, while a plain section without a title gets no header at all.
CGFloat UITableView::headerHeightFor(int section, const std::optional<std::string>& title) {
    auto delegate = tableDelegate_.lock();
    if (delegate) {
        if (auto height = delegate->tableViewHeightForHeaderInSection(*this, section)) return *height;
    }
    if (style_ == UITableViewStyle::Grouped) return title ? kGroupedTitleHeight : sectionHeaderHeight_;
    return title ? sectionHeaderHeight_ : 0;
}

// Follows the same order as headerHeightFor: the delegate's value, then a default that depends on
// style and title.
CGFloat UITableView::footerHeightFor(int section, const std::optional<std::string>& title) {
    auto delegate = tableDelegate_.lock();
    if (delegate) {
        if (auto height = delegate->tableViewHeightForFooterInSection(*this, section)) return *height;
    }
    if (style_ == UITableViewStyle::Grouped) return title ? kGroupedTitleHeight : sectionFooterHeight_;
    return title ? sectionFooterHeight_ : 0;
}

// Rebuilds the layout from scratch, top to bottom: header view, then each section's header, rows
// and footer, then footer view. The running y ends up as the content height. Cells are left alone
// here; callers that need fresh ones recycle them and ask for a layout.
void UITableView::computeGeometry() {
    // Set before the callbacks, so that a data source or delegate that asks the table something
    // from within them does not start the computation again through loadIfNeeded.
    loaded_ = true;
    sections_.clear();
    sectionIndexTitles_.clear();
    const CGFloat width = bounds().size.width;
    CGFloat y = 0;
    if (tableHeaderView_) {
        // The view is stretched to the table's width but keeps the height its owner gave it.
        tableHeaderView_->setFrame({{0, 0}, {width, tableHeaderView_->bounds().size.height}});
        y = tableHeaderView_->bounds().size.height;
    }
    auto dataSource = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    // Without a data source there are no sections, and a negative count is taken as zero so that
    // it cannot reach the resize below.
    const int count = dataSource ? std::max(0, dataSource->numberOfSectionsInTableView(*this)) : 0;
    sections_.resize(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        Section& section = sections_[static_cast<std::size_t>(index)];
        section.top = y;
        section.headerTitle = dataSource->tableViewTitleForHeaderInSection(*this, index);
        section.footerTitle = dataSource->tableViewTitleForFooterInSection(*this, index);
        section.headerHeight = headerHeightFor(index, section.headerTitle);
        section.rows = std::max(0, dataSource->tableViewNumberOfRowsInSection(*this, index));
        CGFloat rowsHeight = 0;
        // Without a delegate the loop is skipped and the rows count as uniform, so a long table
        // costs no work per row here.
        for (int row = 0; delegate && row < section.rows; ++row) {
            const CGFloat height =
                delegate->tableViewHeightForRowAtIndexPath(*this, {row, index}).value_or(rowHeight_);
            // While heights equal rowHeight_, no list is kept. With rowHeight_ 44 and heights 44,
            // 44, 60, the third row fills in 0, 44, 88 and the line after adds 148. The list
            // therefore has one entry more than there are rows, the last being the bottom of the
            // section's rows.
            if (height != rowHeight_ && section.rowTops.empty()) {
                // The first row of its own height: from here on, rows keep their tops.
                for (int before = 0; before <= row; ++before) section.rowTops.push_back(before * rowHeight_);
            }
            if (!section.rowTops.empty()) section.rowTops.push_back(section.rowTops.back() + height);
            rowsHeight += height;
        }
        if (!delegate) rowsHeight = section.rows * rowHeight_;
        section.footerHeight = footerHeightFor(index, section.footerTitle);
        y += section.headerHeight + rowsHeight + section.footerHeight;
    }
    if (dataSource) sectionIndexTitles_ = dataSource->sectionIndexTitlesForTableView(*this);
    updateSectionIndexView();
    if (tableFooterView_) {
        tableFooterView_->setFrame({{0, y}, {width, tableFooterView_->bounds().size.height}});
        y += tableFooterView_->bounds().size.height;
    }
    // Set last, once y has taken in the footer view. Scroll limits and the separators below the
    // last row follow from it.
    setContentSize({width, y});
}

// The height is the distance to the next top, which exists for the last row too thanks to the
// extra entry. The caller must pass a row within the section.
CGFloat UITableView::heightOfRow(const Section& section, int row) const {
    if (section.rowTops.empty()) return rowHeight_;
    const auto index = static_cast<std::size_t>(row);
    return section.rowTops[index + 1] - section.rowTops[index];
}

// Measured from the first row of the section, not from the top of the table; callers add
// rowsTop().
CGFloat UITableView::topOfRow(const Section& section, int row) const {
    return section.rowTops.empty() ? row * rowHeight_ : section.rowTops[static_cast<std::size_t>(row)];
}

// Finds the row at a distance y below the first row's top. Above the rows it gives 0 and below
// them the row count, so a loop that starts there ends at once. A boundary belongs to the lower
// row: with tops 0, 44, 88, 148, a y of 88 gives row 2.
int UITableView::rowAt(const Section& section, CGFloat y) const {
    if (y < 0) return 0;
    if (section.rowTops.empty()) {
        // Rows without height cannot be hit, and this also avoids the division by zero below.
        if (rowHeight_ <= 0) return section.rows;
        return std::min(section.rows, static_cast<int>(std::floor(y / rowHeight_)));
    }
    // rowTops[r + 1] is the bottom of row r.
    auto bottom = std::upper_bound(section.rowTops.begin() + 1, section.rowTops.end(), y);
    return static_cast<int>(bottom - (section.rowTops.begin() + 1));
}

int UITableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return sections_[static_cast<std::size_t>(section)].rows;
}

// Spans header, rows and footer. The rows' height is the bottom of the last row, and an unknown
// section gives an empty rectangle.
CGRect UITableView::rectForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& found = sections_[static_cast<std::size_t>(section)];
    const CGFloat rows = found.rows ? topOfRow(found, found.rows - 1) + heightOfRow(found, found.rows - 1) : 0;
    return {{0, found.top}, {bounds().size.width, found.headerHeight + rows + found.footerHeight}};
}

CGRect UITableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& found = sections_[static_cast<std::size_t>(section)];
    return {{0, found.top}, {bounds().size.width, found.headerHeight}};
}

// Measured upwards from the section's bottom, so it needs no sum over the rows. The early return
// also covers a section number out of range, which must not reach the lookup in sections_.
CGRect UITableView::rectForFooterInSection(int section) const {
    const CGRect whole = rectForSection(section);
    if (whole.size.height == 0) return {};
    const CGFloat height = sections_[static_cast<std::size_t>(section)].footerHeight;
    return {{0, CGRectGetMaxY(whole) - height}, {whole.size.width, height}};
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath) const {
    if (indexPath.section() < 0 || indexPath.section() >= numberOfSections()) return {};
    const Section& section = sections_[static_cast<std::size_t>(indexPath.section())];
    if (indexPath.row() < 0 || indexPath.row() >= section.rows) return {};
    return {{0, section.rowsTop() + topOfRow(section, indexPath.row())},
            {bounds().size.width, heightOfRow(section, indexPath.row())}};
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const {
    // A point is looked up as a rectangle without size. It finds at most one row of normal height,
    // and none over a header, a footer or the space past the rows.
    const auto paths = indexPathsForRowsInRect({point, {0, 0}});
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

// The result comes out sorted by section and then row, and updateVisibleCells depends on that for
// its binary search.
std::vector<NSIndexPath> UITableView::indexPathsForRowsInRect(CGRect rect) const {
    std::vector<NSIndexPath> paths;
    const CGFloat top = CGRectGetMinY(rect);
    // Gives an empty rectangle a sliver of height. Without it a point exactly on a row's top would
    // fail the test in the loop, as the row's top would equal the bottom.
    const CGFloat bottom = std::max(CGRectGetMaxY(rect), top + 0.001);
    for (int index = 0; index < numberOfSections(); ++index) {
        const Section& section = sections_[static_cast<std::size_t>(index)];
        if (section.rows == 0) continue;
        const CGFloat rowsTop = section.rowsTop();
        // Starts at the first row that can be in view instead of at row 0, so the rows scrolled
        // past cost nothing. For a rectangle that begins above the section this is row 0, and the
        // test below decides whether it is reached.
        for (int row = rowAt(section, top - rowsTop); row < section.rows; ++row) {
            if (rowsTop + topOfRow(section, row) >= bottom) break;
            paths.emplace_back(row, index);
        }
    }
    return paths;
}

// --- Cells

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (backgroundView_) {
        // The bounds' origin moves with the scroll position, so taking the bounds as frame keeps
        // the background still while the rows pass over it.
        backgroundView_->setFrame(bounds());
        sendSubviewToBack(backgroundView_);
    }
    // Runs before the index view is placed, because it may load the geometry and thereby create or
    // drop that view.
    updateVisibleCells();
    if (sectionIndexView_) {
        const CGRect shown = bounds();
        sectionIndexView_->setFrame({{CGRectGetMaxX(shown) - TableSectionIndexView::kWidth, shown.origin.y},
                                     {TableSectionIndexView::kWidth, shown.size.height}});
        // Section views are added on top of the other subviews as they scroll in, so the index has
        // to be raised again in each layout.
        bringSubviewToFront(sectionIndexView_);
    }
}

// Brings the index view in line with the titles: none removes it, and a first list creates it.
// Later lists reuse the same view.
void UITableView::updateSectionIndexView() {
    if (sectionIndexTitles_.empty()) {
        if (sectionIndexView_) sectionIndexView_->removeFromSuperview();
        sectionIndexView_.reset();
        return;
    }
    if (!sectionIndexView_) {
        sectionIndexView_ = std::make_shared<TableSectionIndexView>(
            std::static_pointer_cast<UITableView>(shared_from_this()));
        addSubview(sectionIndexView_);
    }
    sectionIndexView_->setTitles(sectionIndexTitles_);
    setNeedsLayout();
}

// Continues the separators below the last row of a plain table, so empty space looks like empty
// rows. A table footer view turns this off.
void UITableView::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context || style_ != UITableViewStyle::Plain || separatorStyle_ == UITableViewCellSeparatorStyle::None ||
        tableFooterView_ || rowHeight_ <= 0) {
        return;
    }
    const CGRect shown = bounds();
    context->saveGState();
    context->setFillColor(separatorColor_.value_or(CellAppearance::plainSeparatorColor()).CGColor());
    // With content 100 high, rows of 44 and a view that ends at 300, the lines lie at 143, 187,
    // 231 and 275. The condition on rowHeight_ above keeps the loop from running without end.
    for (CGFloat bottom = contentSize().height + rowHeight_; bottom - 1 < CGRectGetMaxY(shown); bottom += rowHeight_) {
        if (bottom > CGRectGetMinY(shown)) context->fillRect({{shown.origin.x, bottom - 1}, {shown.size.width, 1}});
    }
    context->restoreGState();
}

// Brings visible_ in line with the rows in view. Cells that left are recycled first, so the data
// source can dequeue them for the rows that came in. Rows that stay keep their cell and get just a
// new frame; for a changed content the cell must be recycled beforehand.
void UITableView::updateVisibleCells() {
    assertMainThread();
    // Callbacks made below may ask for visible cells, which leads back here. They then get the
    // state reached so far instead of a second pass that would change visible_ during the first.
    if (updatingCells_) return;
    loadIfNeeded();
    auto dataSource = dataSource_.lock();
    if (!dataSource) return;
    // Held: a data source or delegate callback may drop the last reference.
    std::shared_ptr<UIView> self = shared_from_this();
    updatingCells_ = true;
    const CGRect shown = bounds();
    const std::vector<NSIndexPath> wanted = indexPathsForRowsInRect(shown);
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Works because the paths in wanted are in ascending order.
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        enqueue(it->second);
        it = visible_.erase(it);
    }
    auto delegate = tableDelegate_.lock();
    try {
        for (const NSIndexPath& path : wanted) {
            auto found = visible_.find(path);
            if (found != visible_.end()) {
                found->second->setFrame(rectForRowAtIndexPath(path));
                continue;
            }
            std::shared_ptr<UITableViewCell> cell = dataSource->tableViewCellForRowAtIndexPath(*this, path);
            // A missing cell is the data source's error and is raised as an exception, since the
            // row could not be shown.
            if (!cell) {
                throw Exception(NSInternalInconsistencyException,
                                "UITableView dataSource must return a cell from tableViewCellForRowAtIndexPath");
            }
            cell->setFrame(rectForRowAtIndexPath(path));
            // A dequeued cell still carries the state of its former row, so editing, selection,
            // highlight and delete button are set from the table's own records before it is shown.
            cell->setEditingStyle(editing_ ? editingStyleFor(path) : UITableViewCellEditingStyleNone);
            cell->setEditing(editing_);
            cell->setSelected(selected_.contains(path));
            cell->setHighlighted(false);
            if (deleteConfirmation_ != path) cell->hideDeleteConfirmation();
            // Cells go in at the bottom, just above the background view, so section titles and the
            // index stay in front of them.
            insertSubviewAtIndex(cell, backgroundView_ ? 1 : 0);
            visible_[path] = cell;
            // Called last, when the cell has its frame and state, so what the delegate changes on
            // it is not overwritten in this pass.
            if (delegate) delegate->tableViewWillDisplayCell(*this, *cell, path);
        }
    } catch (...) {
        // Without this reset, the failed pass would block later ones at the guard above.
        updatingCells_ = false;
        throw;
    }
    updateSectionViews(shown);
    updatingCells_ = false;
}

// Places the header and footer views that are in view and drops the others. Unlike cells they are
// not queued for reuse, so a section that scrolls back gets its view made or asked for again.
void UITableView::updateSectionViews(CGRect shown) {
    for (int index = 0; index < numberOfSections(); ++index) {
        const CGRect header = pinnedHeaderRect(index, shown);
        const CGRect footer = rectForFooterInSection(index);
        const bool headerShown = header.size.height > 0 && intersects(CGRectGetMinY(header), CGRectGetMaxY(header), shown);
        const bool footerShown = footer.size.height > 0 && intersects(CGRectGetMinY(footer), CGRectGetMaxY(footer), shown);
        if (headerShown) {
            placeSectionView(headerViews_, index, header, true);
        } else if (auto found = headerViews_.find(index); found != headerViews_.end()) {
            found->second->removeFromSuperview();
            headerViews_.erase(found);
        }
        if (footerShown) {
            placeSectionView(footerViews_, index, footer, false);
        } else if (auto found = footerViews_.find(index); found != footerViews_.end()) {
            found->second->removeFromSuperview();
            footerViews_.erase(found);
        }
    }
}

// Keeps a plain table's header at the top edge while its section passes. With the section from 100
// to 210 and a header of 22, scrolling to 150 puts the header at 150. At 200 it stops at 210 - 22
// = 188, so the next section pushes it out. Before the section reaches the edge it stays at 100.
CGRect UITableView::pinnedHeaderRect(int section, CGRect shown) const {
    CGRect header = rectForHeaderInSection(section);
    if (style_ != UITableViewStyle::Plain || header.size.height <= 0) return header;
    const CGFloat sectionBottom = CGRectGetMaxY(rectForSection(section));
    header.origin.y = std::max(header.origin.y, std::min(CGRectGetMinY(shown), sectionBottom - header.size.height));
    return header;
}

// Moves the section's view, making it first if there is none. The delegate's own view goes before
// one made from the title. With neither, the space stays empty and the delegate is asked again on
// the next pass.
void UITableView::placeSectionView(std::map<int, std::shared_ptr<UIView>>& views, int section, CGRect frame,
                                   bool header) {
    auto found = views.find(section);
    if (found == views.end()) {
        auto delegate = tableDelegate_.lock();
        std::shared_ptr<UIView> view;
        if (delegate) {
            view = header ? delegate->tableViewViewForHeaderInSection(*this, section)
                          : delegate->tableViewViewForFooterInSection(*this, section);
        }
        const Section& info = sections_[static_cast<std::size_t>(section)];
        const auto& title = header ? info.headerTitle : info.footerTitle;
        if (!view && title) view = std::make_shared<TableSectionTitleView>(*title, style_ == UITableViewStyle::Grouped, header);
        if (!view) return;
        found = views.emplace(section, view).first;
        addSubview(view);
    }
    found->second->setFrame(frame);
}

// Takes a cell off the screen and keeps it for reuse under its identifier. A cell with an empty
// identifier is not kept. The caller removes the entry from visible_.
void UITableView::enqueue(const std::shared_ptr<UITableViewCell>& cell) {
    if (deleteConfirmation_ && cell->showingDeleteConfirmation()) cell->hideDeleteConfirmation();
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) reuseQueues_[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::recycleVisibleCells() {
    // The map is emptied before the cells are handled, so nothing that runs meanwhile finds a cell
    // that is already being recycled.
    for (const auto& [path, cell] : std::exchange(visible_, {})) enqueue(cell);
    for (auto* views : {&headerViews_, &footerViews_}) {
        for (const auto& [section, view] : std::exchange(*views, {})) view->removeFromSuperview();
    }
}

// Afterwards the next layout finds no cell for this row and asks the data source for one, which is
// how a row's content gets reloaded.
void UITableView::recycleCell(const NSIndexPath& indexPath) {
    auto found = visible_.find(indexPath);
    if (found == visible_.end()) return;
    enqueue(found->second);
    visible_.erase(found);
}

// Hands out the cell that was queued last and takes it off the queue, so two rows cannot share it.
// Null tells the data source to make a new cell.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto found = reuseQueues_.find(identifier);
    if (found == reuseQueues_.end() || found->second.empty()) return nullptr;
    std::shared_ptr<UITableViewCell> cell = std::move(found->second.back());
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::size_t UITableView::reusableCellCount(const std::string& identifier) const {
    auto found = reuseQueues_.find(identifier);
    return found == reuseQueues_.end() ? 0 : found->second.size();
}

// Brings the cells up to date first, so the answer fits the current scroll position. A row out of
// view gives null. From within a data source or delegate callback during that update, it answers
// from the cells placed so far.
std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) {
    updateVisibleCells();
    auto found = visible_.find(indexPath);
    return found == visible_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    updateVisibleCells();
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    // visible_ is a map ordered by index path, so the cells come out from top to bottom.
    for (const auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
    updateVisibleCells();
    std::vector<NSIndexPath> paths;
    for (const auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

// Searches by identity, not by content. A cell that has been recycled is no longer found, and the
// tap handlers ignore it for that reason.
std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell& cell) const {
    for (const auto& [path, shown] : visible_) {
        if (shown.get() == &cell) return path;
    }
    return std::nullopt;
}

// --- Data

void UITableView::reloadData() {
    assertMainThread();
    recycleVisibleCells();
    selected_.clear();
    deleteConfirmation_.reset();
    pending_.reset();
    computeGeometry();
    setNeedsLayout();
}

// The rows keep their numbers here, so selection stays, and the new cell takes it over from
// selected_. The geometry is read again first because the reloaded rows may have new heights.
void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                         UITableViewRowAnimation /*animation*/) {
    computeGeometry();
    for (const NSIndexPath& path : indexPaths) recycleCell(path);
    setNeedsLayout();
}

void UITableView::reloadSections(const std::set<int>& sections, UITableViewRowAnimation /*animation*/) {
    computeGeometry();
    // Loops over a copy, since recycleCell erases from visible_.
    for (const auto& [path, cell] : std::map(visible_)) {
        if (sections.contains(path.section())) recycleCell(path);
    }
    for (int section : sections) {
        for (auto* views : {&headerViews_, &footerViews_}) {
            if (auto found = views->find(section); found != views->end()) {
                found->second->removeFromSuperview();
                views->erase(found);
            }
        }
    }
    setNeedsLayout();
}

// Starts an update by noting the row counts the table knows so far. applyUpdate compares them with
// the data source's new counts, so they have to be taken before the geometry is computed again.
UITableView::PendingUpdate& UITableView::pendingUpdate() {
    if (!pending_) {
        loadIfNeeded();
        pending_.emplace();
        for (const Section& section : sections_) pending_->oldRowCounts.push_back(section.rows);
    }
    return *pending_;
}

// Outside beginUpdates and endUpdates a change applies at once; inside, it waits for the outermost
// endUpdates.
void UITableView::commitIfNotBatched() {
    if (updateDepth_ > 0 || !pending_) return;
    // Moved out before it is applied, so that an update begun from a callback starts fresh, and
    // one that ends in an exception leaves nothing behind.
    const PendingUpdate update = std::move(*pending_);
    pending_.reset();
    applyUpdate(update);
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                         UITableViewRowAnimation /*animation*/) {
    // The same four steps serve rows and sections, inserted or deleted: fetch the open update, or
    // start one, add the indexes, and commit unless a batch is open.
    auto& update = pendingUpdate();
    update.insertedRows.insert(update.insertedRows.end(), indexPaths.begin(), indexPaths.end());
    commitIfNotBatched();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                         UITableViewRowAnimation /*animation*/) {
    auto& update = pendingUpdate();
    update.deletedRows.insert(update.deletedRows.end(), indexPaths.begin(), indexPaths.end());
    commitIfNotBatched();
}

void UITableView::insertSections(const std::set<int>& sections, UITableViewRowAnimation /*animation*/) {
    pendingUpdate().insertedSections.insert(sections.begin(), sections.end());
    commitIfNotBatched();
}

void UITableView::deleteSections(const std::set<int>& sections, UITableViewRowAnimation /*animation*/) {
    pendingUpdate().deletedSections.insert(sections.begin(), sections.end());
    commitIfNotBatched();
}

void UITableView::beginUpdates() {
    // Notes the old counts at the start of the batch, while the table still holds them, even if no
    // change follows.
    pendingUpdate();
    ++updateDepth_;
}

void UITableView::endUpdates() {
    // A call without a matching beginUpdates is ignored, which keeps the depth from going below
    // zero.
    if (updateDepth_ == 0) return;
    --updateDepth_;
    commitIfNotBatched();
}

// Checks the announced changes against what the data source now reports, then carries the
// selection over and drops the visible cells for a new fetch. By this point the data source must
// already hold the new data.
void UITableView::applyUpdate(const PendingUpdate& update) {
    // Closed first, while its index path still fits the old numbering in visible_.
    hideDeleteConfirmation();
    computeGeometry();
    const int oldSections = static_cast<int>(update.oldRowCounts.size());
    // For example, 3 sections with 1 deleted and 2 inserted must now be 4.
    const int expectedSections = oldSections - static_cast<int>(update.deletedSections.size()) +
                                 static_cast<int>(update.insertedSections.size());
    if (numberOfSections() != expectedSections) {
        throw Exception(NSInternalInconsistencyException,
                        format("Invalid update: invalid number of sections. The number of sections after the update "
                               "(%d) must be equal to the number before (%d), plus or minus the number inserted or "
                               "deleted (%d inserted, %d deleted).",
                               numberOfSections(), oldSections, static_cast<int>(update.insertedSections.size()),
                               static_cast<int>(update.deletedSections.size())));
    }
    const bool sectionsChanged = !update.insertedSections.empty() || !update.deletedSections.empty();
    // Row counts are compared just when no section came or went, since old and new section numbers
    // then match one to one.
    if (!sectionsChanged) {
        for (int section = 0; section < numberOfSections(); ++section) {
            auto inSection = [section](const NSIndexPath& path) { return path.section() == section; };
            const int expected =
                update.oldRowCounts[static_cast<std::size_t>(section)] -
                static_cast<int>(std::count_if(update.deletedRows.begin(), update.deletedRows.end(), inSection)) +
                static_cast<int>(std::count_if(update.insertedRows.begin(), update.insertedRows.end(), inSection));
            if (numberOfRowsInSection(section) != expected) {
                throw Exception(NSInternalInconsistencyException,
                                format("Invalid update: invalid number of rows in section %d. The number of rows "
                                       "after the update (%d) must be equal to the number before (%d), plus or "
                                       "minus the number inserted or deleted.",
                                       section, numberOfRowsInSection(section),
                                       update.oldRowCounts[static_cast<std::size_t>(section)]));
            }
        }
    }
    // Selections follow their rows: deletions count in the old numbering,
    // insertions in the new one.
    std::set<NSIndexPath> moved;
    for (NSIndexPath path : selected_) {
        // A selected row that was deleted, alone or with its section, leaves the selection.
        if (update.deletedSections.contains(path.section())) continue;
        if (std::find(update.deletedRows.begin(), update.deletedRows.end(), path) != update.deletedRows.end()) continue;
        int section = path.section();
        section -= static_cast<int>(std::count_if(update.deletedSections.begin(), update.deletedSections.end(),
                                                  [&](int gone) { return gone < path.section(); }));
        // An inserted section at or before the current number pushes it one further, and the next
        // one is compared with the number already moved.
        for (int added : update.insertedSections) section += added <= section ? 1 : 0;
        int row = path.row();
        // For example, row 3 is selected, row 1 is deleted and rows 0 and 3 are inserted. The
        // deletion makes it 2, the insertion at 0 makes it 3, and the insertion at 3 makes it 4.
        row -= static_cast<int>(std::count_if(update.deletedRows.begin(), update.deletedRows.end(), [&](const auto& gone) {
            return gone.section() == path.section() && gone.row() < path.row();
        }));
        std::vector<NSIndexPath> inserted = update.insertedRows;
        // Sorted because each insertion is compared with the row as shifted by the ones before it.
        // Taken as 3 and then 0, the example would end at 3 instead of 4.
        std::sort(inserted.begin(), inserted.end());
        for (const auto& added : inserted) row += added.section() == section && added.row() <= row ? 1 : 0;
        moved.emplace(row, section);
    }
    selected_ = std::move(moved);
    // Cells are filed under the old index paths, so keeping them would show rows under wrong
    // numbers.
    recycleVisibleCells();
    setNeedsLayout();
}

// --- Scrolling to rows

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position,
                                         bool animated) {
    loadIfNeeded();
    CGRect row = rectForRowAtIndexPath(indexPath);
    // A section without rows can still be scrolled to through its row 0, which then stands for the
    // whole section.
    if (row.size.height == 0 && indexPath.row() == 0) row = rectForSection(indexPath.section());
    if (indexPath.section() < 0 || indexPath.section() >= numberOfSections()) {
        throw Exception(NSRangeException, "scrollToRowAtIndexPath: section " + indexPath.description() + " out of range");
    }
    const CGFloat height = bounds().size.height;
    CGPoint offset = contentOffset();
    switch (position) {
        case UITableViewScrollPosition::Top: offset.y = row.origin.y; break;
        case UITableViewScrollPosition::Middle: offset.y = CGRectGetMidY(row) - height / 2; break;
        case UITableViewScrollPosition::Bottom: offset.y = CGRectGetMaxY(row) - height; break;
        // None moves as little as possible: in a view 400 high at offset 0, a row from 500 to 544
        // gives offset 144, and a row already in view gives no change. The top is checked last, so
        // a row taller than the view shows its beginning.
        case UITableViewScrollPosition::None:
            if (CGRectGetMaxY(row) > offset.y + height) offset.y = CGRectGetMaxY(row) - height;
            if (row.origin.y < offset.y) offset.y = row.origin.y;
            break;
    }
    const CGPoint minimum = minimumContentOffset();
    const CGPoint maximum = maximumContentOffset();
    // Keeps rows near either end from scrolling the table past its content.
    offset.y = std::clamp(offset.y, minimum.y, maximum.y);
    setContentOffset(offset, animated);
}

void UITableView::scrollToNearestSelectedRowAtScrollPosition(UITableViewScrollPosition position, bool animated) {
    if (auto selected = indexPathForSelectedRow()) scrollToRowAtIndexPath(*selected, position, animated);
}

// --- Selection

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // With several rows selected this is the topmost one, as the set is ordered.
    return *selected_.begin();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

// Records the selection, and marks the cell if there is one. A row out of view gets its mark from
// updateVisibleCells when it scrolls in. The delegate is not told here.
void UITableView::select(const NSIndexPath& indexPath) {
    selected_.insert(indexPath);
    if (auto found = visible_.find(indexPath); found != visible_.end()) found->second->setSelected(true);
}

void UITableView::deselect(const NSIndexPath& indexPath) {
    selected_.erase(indexPath);
    if (auto found = visible_.find(indexPath); found != visible_.end()) found->second->setSelected(false);
}

// Selection by the program: unlike userSelect, it does not ask or tell the delegate. An empty
// index path clears the selection, even where several rows may be selected.
void UITableView::selectRowAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated,
                                       UITableViewScrollPosition position) {
    const bool multiple = editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
    if (!multiple || !indexPath) {
        // Loops over a copy because deselect erases from selected_.
        for (const NSIndexPath& other : std::set(selected_)) {
            if (other != indexPath) deselect(other);
        }
    }
    if (!indexPath) return;
    select(*indexPath);
    if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool /*animated*/) { deselect(indexPath); }

// Selection by a tap. The delegate may refuse it with an empty answer or name another row, so
// everything after uses target. Where one row at a time is allowed, the others are deselected
// first, and the delegate hears of those before the new one.
void UITableView::userSelect(const NSIndexPath& indexPath) {
    auto delegate = tableDelegate_.lock();
    std::optional<NSIndexPath> target = indexPath;
    if (delegate) target = delegate->tableViewWillSelectRowAtIndexPath(*this, indexPath);
    if (!target) return;
    const bool multiple = editing_ ? (allowsMultipleSelectionDuringEditing_ || rowTakesMark(*target))
                                   : allowsMultipleSelection_;
    if (!multiple) {
        for (const NSIndexPath& other : std::set(selected_)) {
            if (other != *target) userDeselect(other);
        }
    }
    select(*target);
    if (delegate) delegate->tableViewDidSelectRowAtIndexPath(*this, *target);
}

// The delegate may keep the row selected with an empty answer. In that case userSelect still adds
// the new row, and both stay selected.
void UITableView::userDeselect(const NSIndexPath& indexPath) {
    auto delegate = tableDelegate_.lock();
    std::optional<NSIndexPath> target = indexPath;
    if (delegate) target = delegate->tableViewWillDeselectRowAtIndexPath(*this, indexPath);
    if (!target) return;
    deselect(*target);
    if (delegate) delegate->tableViewDidDeselectRowAtIndexPath(*this, *target);
}

// --- Touches over the rows

UITableViewCellEditingStyle UITableView::editingStyleFor(const NSIndexPath& indexPath) {
    auto dataSource = dataSource_.lock();
    if (dataSource && !dataSource->tableViewCanEditRowAtIndexPath(*this, indexPath)) {
        return UITableViewCellEditingStyleNone;
    }
    auto delegate = tableDelegate_.lock();
    return delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(*this, indexPath)
                    : UITableViewCellEditingStyleDelete;
}

bool UITableView::rowTakesMark(const NSIndexPath& indexPath) {
    return editing_ && editingStyleFor(indexPath) == UITableViewCellEditingStyleMultiSelect;
}

// Tells whether a touch may highlight the row, by the conditions cellTapped works with. While a
// delete confirmation is open no row lights up, because the next tap just closes it.
bool UITableView::mayHighlightRowOf(const UITableViewCell& cell) const {
    if (deleteConfirmation_) return false;
    auto path = indexPathForCell(cell);
    if (!path) return false;
    if (!editing_) return allowsSelection_;
    // The cast is needed because the style is asked of the data source and delegate, which take
    // the table as non-const.
    return allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_ ||
           const_cast<UITableView*>(this)->rowTakesMark(*path);
}

void UITableView::cellTapped(UITableViewCell& cell) {
    // Keeps the table alive to the end of the call, in case the delegate lets go of it in a
    // callback.
    std::shared_ptr<UIView> self = shared_from_this();
    auto path = indexPathForCell(cell);
    if (!path) return;
    // With a confirmation open, the tap is used up by closing it, and the selection stays as it
    // was.
    if (deleteConfirmation_) return hideDeleteConfirmation();
    // In these modes a second tap on a selected row clears it. Otherwise tapping the selected row
    // again runs userSelect once more, and the delegate hears of it again.
    const bool toggles = editing_ ? (rowTakesMark(*path) || allowsMultipleSelectionDuringEditing_)
                                  : allowsMultipleSelection_;
    if (editing_ && !toggles && !allowsSelectionDuringEditing_) return;
    if (!editing_ && !allowsSelection_) return;
    if (toggles && selected_.contains(*path)) return userDeselect(*path);
    userSelect(*path);
}

void UITableView::accessoryButtonTapped(UITableViewCell& cell) {
    auto path = indexPathForCell(cell);
    auto delegate = tableDelegate_.lock();
    if (path && delegate) delegate->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, *path);
}

// A swipe offers deletion for one row outside editing mode, and just when the data source handles
// edits and the row's style is Delete.
void UITableView::rowSwiped(CGPoint point) {
    if (editing_) return;
    auto dataSource = dataSource_.lock();
    auto path = indexPathForRowAtPoint(point);
    if (!dataSource || !path || !dataSource->respondsToCommitEditingStyle()) return;
    if (editingStyleFor(*path) != UITableViewCellEditingStyleDelete) return;
    auto cell = cellForRowAtIndexPath(*path);
    if (!cell) return;
    // Closes a confirmation on another row first, so the delegate hears that its editing ended
    // before this row's editing begins.
    hideDeleteConfirmation();
    auto delegate = tableDelegate_.lock();
    std::optional<std::string> title;
    if (delegate) {
        delegate->tableViewWillBeginEditingRowAtIndexPath(*this, *path);
        title = delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path);
    }
    deleteConfirmation_ = path;
    cell->showDeleteConfirmation(title.value_or(platformTitle(PlatformTitle::Delete)));
}

// An insert control acts at once. A delete control first opens the confirmation, and a second tap
// on it closes that again without deleting.
void UITableView::editingControlTapped(UITableViewCell& cell, bool deletes) {
    auto path = indexPathForCell(cell);
    auto dataSource = dataSource_.lock();
    if (!path || !dataSource) return;
    if (!deletes) return dataSource->tableViewCommitEditingStyle(*this, UITableViewCellEditingStyleInsert, *path);
    if (deleteConfirmation_ == path) return hideDeleteConfirmation();
    hideDeleteConfirmation();
    auto delegate = tableDelegate_.lock();
    std::optional<std::string> title;
    if (delegate) title = delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path);
    deleteConfirmation_ = path;
    cell.showDeleteConfirmation(title.value_or(platformTitle(PlatformTitle::Delete)));
}

void UITableView::deleteConfirmationTapped(UITableViewCell& cell) {
    // Held because the data source's commit may release the table before this function is done.
    std::shared_ptr<UIView> self = shared_from_this();
    auto path = indexPathForCell(cell);
    auto dataSource = dataSource_.lock();
    if (!path || !dataSource) return;
    cell.hideDeleteConfirmation();
    // Cleared before the commit, which usually deletes the row and so reaches
    // hideDeleteConfirmation through applyUpdate. That call then returns early, and the delegate
    // is told just once, below, that editing ended.
    deleteConfirmation_.reset();
    dataSource->tableViewCommitEditingStyle(*this, UITableViewCellEditingStyleDelete, *path);
    if (auto delegate = tableDelegate_.lock(); delegate && !editing_) {
        delegate->tableViewDidEndEditingRowAtIndexPath(*this, *path);
    }
}

void UITableView::hideDeleteConfirmation() {
    if (!deleteConfirmation_) return;
    const NSIndexPath path = *deleteConfirmation_;
    // The path is copied and the field cleared before the delegate is called, so a nested call
    // from there ends at the first line.
    deleteConfirmation_.reset();
    if (auto found = visible_.find(path); found != visible_.end()) found->second->hideDeleteConfirmation();
    // Outside editing mode the confirmation came from a swipe, so this answers the
    // willBeginEditing call of rowSwiped. In editing mode no such call was made.
    if (auto delegate = tableDelegate_.lock(); delegate && !editing_) {
        delegate->tableViewDidEndEditingRowAtIndexPath(*this, path);
    }
}

void UITableView::dragBegan() {
    // Scrolling takes the finger away from the row, so the open confirmation closes first.
    hideDeleteConfirmation();
    UIScrollView::dragBegan();
}

void UITableView::sectionIndexTitleTouched(int index) {
    auto dataSource = dataSource_.lock();
    if (!dataSource || index < 0 || index >= static_cast<int>(sectionIndexTitles_.size())) return;
    // Titles and sections need not match one to one; the data source maps them, and an answer out
    // of range is ignored.
    const int section = dataSource->tableViewSectionForSectionIndexTitle(
        *this, sectionIndexTitles_[static_cast<std::size_t>(index)], index);
    if (section < 0 || section >= numberOfSections()) return;
    const CGRect rect = rectForSection(section);
    // Limited to the last scroll position, so a short final section does not pull empty space into
    // view.
    setContentOffset({contentOffset().x, std::min(rect.origin.y, maximumContentOffset().y)});
}

void UITableView::setEditing(bool editing, bool animated) {
    assertMainThread();
    // Comes before editing_ changes, because hideDeleteConfirmation reads the old mode to decide
    // whether the delegate hears that a swiped row's editing has ended.
    hideDeleteConfirmation();
    editing_ = editing;
    if (!editing) {
        // Leaving editing mode clears the selection without telling the delegate. The loop runs
        // over a copy, since deselect erases from the set.
        for (const NSIndexPath& path : std::set(selected_)) deselect(path);
    }
    // Cells on screen switch in place, with animation if asked. Rows that scroll in later get the
    // same state in updateVisibleCells.
    for (const auto& [path, cell] : visible_) {
        cell->setEditingStyle(editing ? editingStyleFor(path) : UITableViewCellEditingStyleNone);
        cell->setEditing(editing, animated);
    }
}

}  // namespace velora::platform::ui
