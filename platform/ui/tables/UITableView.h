#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/tables/NSIndexPath.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class TableSectionIndexView;

class UITableView;

enum class UITableViewStyle { Plain = 0, Grouped = 1 };
enum class UITableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class UITableViewRowAnimation { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6 };
enum class UITableViewCellSeparatorStyle { None = 0, SingleLine = 1, SingleLineEtched = 2 };

// Where a table's rows come from, on the main thread. The row counts are
// asked on every reload and update; a cell only when its row comes into
// view. The editing operations are optional; a data source that commits
// edits says so (respondsToCommitEditingStyle), and only then does a swipe
// offer to delete a row.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(UITableView& /*tableView*/) { return 1; }
    virtual int tableViewNumberOfRowsInSection(UITableView& tableView, int section) = 0;
    // Must answer a cell: a new one or one from the table's reuse queue.
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                            const NSIndexPath& indexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(UITableView& /*tableView*/,
                                                                        int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(UITableView& /*tableView*/,
                                                                        int /*section*/) {
        return std::nullopt;
    }
    // The titles of the index along the right edge; none by default.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(UITableView& /*tableView*/) { return {}; }
    virtual int tableViewSectionForSectionIndexTitle(UITableView& /*tableView*/, const std::string& /*title*/,
                                                     int index) {
        return index;
    }
    virtual bool tableViewCanEditRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {
        return true;
    }
    virtual bool respondsToCommitEditingStyle() const { return false; }
    virtual void tableViewCommitEditingStyle(UITableView& /*tableView*/, UITableViewCellEditingStyle /*style*/,
                                             const NSIndexPath& /*indexPath*/) {}
};

// What a table asks and tells its delegate, on the main thread; every
// operation is optional. Heights without an answer (nullopt) are the
// table's row and section heights; will-select and will-deselect may
// answer another row, or nullopt to refuse.
class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& /*tableView*/,
                                                                    const NSIndexPath& /*indexPath*/) {
        return std::nullopt;
    }
    virtual std::optional<CGFloat> tableViewHeightForHeaderInSection(UITableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<CGFloat> tableViewHeightForFooterInSection(UITableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& /*tableView*/, int /*section*/) {
        return nullptr;
    }
    virtual std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView& /*tableView*/, int /*section*/) {
        return nullptr;
    }
    virtual void tableViewWillDisplayCell(UITableView& /*tableView*/, UITableViewCell& /*cell*/,
                                          const NSIndexPath& /*indexPath*/) {}
    virtual std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView& /*tableView*/,
                                                                         const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {}
    virtual std::optional<NSIndexPath> tableViewWillDeselectRowAtIndexPath(UITableView& /*tableView*/,
                                                                           const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView& /*tableView*/,
                                                                   const NSIndexPath& /*indexPath*/) {}
    virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView& /*tableView*/,
                                                                               const NSIndexPath& /*indexPath*/) {
        return UITableViewCellEditingStyleDelete;
    }
    virtual std::optional<std::string> tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
        UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {
        return std::nullopt;
    }
    virtual void tableViewWillBeginEditingRowAtIndexPath(UITableView& /*tableView*/,
                                                         const NSIndexPath& /*indexPath*/) {}
    virtual void tableViewDidEndEditingRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {}
};

// A scrolling list of rows in sections, each with an optional header and
// footer (a title or a view of the delegate's), below an optional table
// header view and above an optional table footer view.
//
// Cells: only rows in view have cells. As rows come into view (on layout,
// which follows every scroll, and at once when a caller asks for cells) the
// data source is asked for their cells and the delegate told
// willDisplayCell; rows leaving view give their cells to the reuse queue of
// their identifier (a cell without one is let go), from which the data
// source takes them back with dequeueReusableCellWithIdentifier, unchanged
// but for prepareForReuse. A reload gives every shown cell back to the
// queues.
//
// Geometry: a row's height is the delegate's answer or rowHeight; a table
// whose rows all have rowHeight keeps no per-row state, so its memory does
// not grow with its row count.
//
// Updates: insert and delete calls (alone or between beginUpdates and
// endUpdates) check the data source's new counts against the old ones and
// raise NSInternalInconsistencyException when they do not add up, as on the
// platform; selections follow their rows. Animation kinds are accepted and
// change nothing but timing-free state.
//
// Selection: a tap on a row asks will-select, takes the selection from the
// row selected before (will- and did-deselect) and tells did-select; while
// editing, only rows with the multi-selection mark (or with selection
// during editing allowed) select, and a tap on a marked row toggles it. The
// program's selectRow and deselectRow tell the delegate nothing.
//
// Look: a plain table is white, its rows separated by lines that go on
// below the last row, its section titles on gradient strips, a header
// staying at the top while its section's rows scroll under it; a grouped
// table shows each section as a rounded box inset from its sides
// (groupedInset) on a grey pinstriped background, titles above and below
// the boxes.
//
// Editing: a sideways swipe over a row whose data source commits edits,
// that may be edited and whose editing style is delete shows a delete
// confirmation button; a tap on it commits the deletion, a tap elsewhere on
// the table or a drag takes it away. In editing mode each row shows its
// style's control.
//
// The data source and delegate are not owned. Main thread only; views live
// in std::shared_ptr.
class UITableView : public UIScrollView {
public:
    static constexpr CGFloat kDefaultRowHeight = 44;
    static constexpr CGFloat kPlainSectionHeaderHeight = 22;
    static constexpr CGFloat kGroupedSectionSpacing = 10;
    static constexpr CGFloat kGroupedTitleHeight = 46;

    explicit UITableView(CGRect frame = {}, UITableViewStyle style = UITableViewStyle::Plain);
    // The side margin of a grouped table's boxes: narrow tables keep more of
    // their width.
    static CGFloat groupedInset(CGFloat tableWidth);
    ~UITableView() override;

    UITableViewStyle style() const { return style_; }
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
    std::shared_ptr<UITableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);

    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height);
    CGFloat sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(CGFloat height) { sectionHeaderHeight_ = height; }
    CGFloat sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(CGFloat height) { sectionFooterHeight_ = height; }
    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style) { separatorStyle_ = style; setNeedsDisplay(); }
    const std::optional<UIColor>& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<UIColor> color) { separatorColor_ = color; setNeedsDisplay(); }
    // Fills the table behind its rows, without scrolling.
    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<UIView> view);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
    void setAllowsMultipleSelectionDuringEditing(bool allows) { allowsMultipleSelectionDuringEditing_ = allows; }

    // Data.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void reloadSections(const std::set<int>& sections, UITableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void insertSections(const std::set<int>& sections, UITableViewRowAnimation animation);
    void deleteSections(const std::set<int>& sections, UITableViewRowAnimation animation);
    void beginUpdates();
    void endUpdates();
    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    // 0 for a section that does not exist.
    int numberOfRowsInSection(int section) const;
    const std::vector<std::string>& sectionIndexTitles() const { return sectionIndexTitles_; }

    // Cells.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Null when the row is not in view.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    // In row order.
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell& cell) const;
    // The reuse queue of an identifier: how many cells wait in it.
    std::size_t reusableCellCount(const std::string& identifier) const;

    // Geometry, in the table's content coordinates.
    CGRect rectForSection(int section) const;
    CGRect rectForHeaderInSection(int section) const;
    CGRect rectForFooterInSection(int section) const;
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath) const;
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;
    std::vector<NSIndexPath> indexPathsForRowsInRect(CGRect rect) const;
    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated);
    void scrollToNearestSelectedRowAtScrollPosition(UITableViewScrollPosition position, bool animated);

    // Selection.
    std::optional<NSIndexPath> indexPathForSelectedRow() const;
    std::vector<NSIndexPath> indexPathsForSelectedRows() const;
    void selectRowAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated,
                              UITableViewScrollPosition position);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);

    // Editing.
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // The row showing a delete confirmation, if any.
    std::optional<NSIndexPath> indexPathForDeleteConfirmation() const { return deleteConfirmation_; }

    void layoutSubviews() override;
    // The separators of the empty rows below the last one, in a plain table.
    void drawRect(CGRect rect) override;

    // The platform's side: touches and gestures over the rows.
    bool mayHighlightRowOf(const UITableViewCell& cell) const;
    void cellTapped(UITableViewCell& cell);
    void accessoryButtonTapped(UITableViewCell& cell);
    void editingControlTapped(UITableViewCell& cell, bool deletes);
    void deleteConfirmationTapped(UITableViewCell& cell);
    // A sideways swipe at `point` (table coordinates).
    void rowSwiped(CGPoint point);
    // A touch on the section index title at `index`.
    void sectionIndexTitleTouched(int index);
    // The drawn index along the right edge; null without index titles.
    const std::shared_ptr<TableSectionIndexView>& sectionIndexView() const { return sectionIndexView_; }
    // A drag takes a shown delete confirmation away.
    void dragBegan() override;

private:
    struct Section {
        CGFloat top = 0;
        CGFloat headerHeight = 0;
        CGFloat footerHeight = 0;
        int rows = 0;
        // Empty when every row has the table's row height; else the top of
        // each row and the bottom of the last, from the rows' start.
        std::vector<CGFloat> rowTops;
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        CGFloat rowsTop() const { return top + headerHeight; }
    };
    struct PendingUpdate {
        std::vector<int> oldRowCounts;
        std::set<int> insertedSections;
        std::set<int> deletedSections;
        std::vector<NSIndexPath> insertedRows;
        std::vector<NSIndexPath> deletedRows;
    };

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> tableDelegate_;
    CGFloat rowHeight_ = kDefaultRowHeight;
    CGFloat sectionHeaderHeight_;
    CGFloat sectionFooterHeight_;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyle::SingleLine;
    std::optional<UIColor> separatorColor_;
    std::shared_ptr<UIView> backgroundView_;
    std::shared_ptr<UIView> tableHeaderView_;
    std::shared_ptr<UIView> tableFooterView_;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool allowsMultipleSelection_ = false;
    bool allowsMultipleSelectionDuringEditing_ = false;
    bool editing_ = false;
    bool loaded_ = false;
    std::vector<Section> sections_;
    std::vector<std::string> sectionIndexTitles_;
    std::shared_ptr<TableSectionIndexView> sectionIndexView_;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
    std::map<int, std::shared_ptr<UIView>> headerViews_;
    std::map<int, std::shared_ptr<UIView>> footerViews_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reuseQueues_;
    std::set<NSIndexPath> selected_;
    std::optional<NSIndexPath> deleteConfirmation_;
    std::optional<PendingUpdate> pending_;
    int updateDepth_ = 0;
    bool updatingCells_ = false;

    void loadIfNeeded();
    void computeGeometry();
    CGFloat headerHeightFor(int section, const std::optional<std::string>& title);
    CGFloat footerHeightFor(int section, const std::optional<std::string>& title);
    CGFloat heightOfRow(const Section& section, int row) const;
    CGFloat topOfRow(const Section& section, int row) const;
    // The first row whose bottom lies below `y` (rows' coordinates), or rows.
    int rowAt(const Section& section, CGFloat y) const;
    void updateVisibleCells();
    void updateSectionIndexView();
    void updateSectionViews(CGRect shown);
    // Where a section's header shows: in a plain table it stays at the top
    // of `shown` while its rows scroll under it, until the section's end
    // pushes it up.
    CGRect pinnedHeaderRect(int section, CGRect shown) const;
    void placeSectionView(std::map<int, std::shared_ptr<UIView>>& views, int section, CGRect frame, bool header);
    void enqueue(const std::shared_ptr<UITableViewCell>& cell);
    void recycleVisibleCells();
    void recycleCell(const NSIndexPath& indexPath);
    void applyUpdate(const PendingUpdate& update);
    PendingUpdate& pendingUpdate();
    void commitIfNotBatched();
    bool rowTakesMark(const NSIndexPath& indexPath);
    UITableViewCellEditingStyle editingStyleFor(const NSIndexPath& indexPath);
    void select(const NSIndexPath& indexPath);
    void deselect(const NSIndexPath& indexPath);
    void userSelect(const NSIndexPath& indexPath);
    void userDeselect(const NSIndexPath& indexPath);
    void hideDeleteConfirmation();
};

}  // namespace velora::platform::ui
