/*
 * Makes a table the controller's view and answers the table's data source calls with no rows until
 * a subclass overrides them. loadView wires a new table to this controller, and the other methods
 * reach it through tableView(). That goes through view(), so the first call of isEditing or
 * setEditing can load the view.
 */
#include "platform/ui/controllers/UITableViewController.h"

#include "platform/ui/UIScreen.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UITableViewController::UITableViewController(UITableViewStyle style) : style_(style) {}

UITableViewController::UITableViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)), style_(UITableViewStyle::Plain) {}

std::shared_ptr<UITableView> UITableViewController::tableView() {
    return std::dynamic_pointer_cast<UITableView>(view());
}

std::shared_ptr<UITableView> UITableViewController::tableView() const {
    return const_cast<UITableViewController*>(this)->tableView();
}

void UITableViewController::loadView() {
    if (loadViewFromNibIfAny()) return;
    // style_ counts only on this path; a table from a nib returned above and is not given it here.
    auto table = std::make_shared<UITableView>(UIScreen::mainScreen().applicationFrame(), style_);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Needs a std::shared_ptr that already owns the controller, so the view can't be loaded from a
    // constructor.
    auto self = std::static_pointer_cast<UITableViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    setView(table);
}

bool UITableViewController::isEditing() const {
    auto table = tableView();
    return table && table->isEditing();
}

void UITableViewController::setEditing(bool editing, bool animated) {
    // Nothing is stored in the controller: when the view is no table, the request is dropped and
    // isEditing answers false.
    if (auto table = tableView()) table->setEditing(editing, animated);
}

void UITableViewController::viewWillAppear(bool animated) {
    auto table = tableView();
    if (!clearsSelectionOnViewWillAppear_ || !table) return;
    for (const NSIndexPath& path : table->indexPathsForSelectedRows()) table->deselectRowAtIndexPath(path, animated);
}

int UITableViewController::tableViewNumberOfRowsInSection(UITableView& /*tableView*/, int /*section*/) { return 0; }

std::shared_ptr<UITableViewCell> UITableViewController::tableViewCellForRowAtIndexPath(
    UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {
    // A subclass that returns a row count above zero must override this too, since the base has no
    // cell to give.
    return nullptr;
}

}  // namespace velora::platform::ui
