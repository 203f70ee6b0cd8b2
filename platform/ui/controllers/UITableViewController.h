#pragma once

#include <memory>

#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A screen that is one table, whose data source and delegate it is (unless
// its interface file says otherwise). The table loads its rows when it
// first shows; each time the screen is about
// to appear, the selected row is deselected (clearsSelectionOnViewWillAppear).
// A subclass gives the rows; the base has none. Editing mode goes to the
// table. Main thread only; controllers live in std::shared_ptr.
class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    explicit UITableViewController(UITableViewStyle style = UITableViewStyle::Plain);
    // From an interface file whose view is the table (see UIViewController).
    explicit UITableViewController(std::optional<std::string> nibName);

    // The view, when it is a table (null otherwise).
    std::shared_ptr<UITableView> tableView();
    bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelectionOnViewWillAppear_ = clears; }
    bool isEditing() const;
    void setEditing(bool editing, bool animated = false);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;

private:
    UITableViewStyle style_;
    bool clearsSelectionOnViewWillAppear_ = true;

    std::shared_ptr<UITableView> tableView() const;
};

}  // namespace velora::platform::ui
