/*
 * Builds a table as the controller's view and acts as that table's data source and delegate.
 * loadView makes the table and connects both roles, and tableView() hands back the same view under
 * its table type. Each appearance clears the selection unless that is turned off.
 */
#include "platform/ui/UITableViewController.h"

#include "platform/ui/UIScreen.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UITableViewController::UITableViewController(UITableViewStyle style) : style_(style) {}

std::shared_ptr<UITableView> UITableViewController::tableView() {
    // The cast is unchecked: a subclass that overrides loadView must still set a UITableView as
    // the view.
    return std::static_pointer_cast<UITableView>(view());
}

std::shared_ptr<UITableView> UITableViewController::tableView() const {
    return const_cast<UITableViewController*>(this)->tableView();
}

void UITableViewController::loadView() {
    auto table = std::make_shared<UITableView>(UIScreen::mainScreen().applicationFrame(), style_);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // shared_from_this needs a controller already owned by a std::shared_ptr, so the view cannot
    // be loaded from a constructor.
    auto self = std::static_pointer_cast<UITableViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    setView(table);
}

void UITableViewController::viewWillAppear(bool animated) {
    if (!clearsSelectionOnViewWillAppear_) return;
    auto table = tableView();
    for (const NSIndexPath& path : table->indexPathsForSelectedRows()) table->deselectRowAtIndexPath(path, animated);
}

int UITableViewController::tableViewNumberOfRowsInSection(UITableView& /*tableView*/, int /*section*/) { return 0; }

std::shared_ptr<UITableViewCell> UITableViewController::tableViewCellForRowAtIndexPath(
    UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {
    // Goes with the zero rows above; a subclass that reports rows supplies their cells too.
    return nullptr;
}

}  // namespace velora::platform::ui
