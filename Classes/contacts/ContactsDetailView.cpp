/*
 * Shows the stored contact log in a table and lets the user delete its entries. The log is read
 * through Common into one array, which the table methods index by row; a deletion changes the
 * array, then the table, then the stored log. Whoever saves a new entry elsewhere must call
 * reloadDataArray, or the rows stay as they were last read.
 */
#include "Classes/contacts/ContactsDetailView.h"

#include "Classes/contacts/ContactsBarParts.h"
#include "Classes/contacts/ContactsLogCell.h"
#include "Classes/session/Common.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

namespace velora::app {

// Two steps, because creatMainView calls shared_from_this, which needs a shared_ptr that already
// owns the view; the constructor could not do it.
std::shared_ptr<ContactsDetailView> ContactsDetailView::create(CGRect frame) {
    auto view = std::make_shared<ContactsDetailView>(frame);
    view->creatMainView();
    return view;
}

void ContactsDetailView::creatMainView() {
    auto background = std::make_shared<UIImageView>(CGRect{{0, 0}, {512, 670}});
    background->setImage(UIImage::imageNamed("bgImage1.png"));
    addSubview(background);

    auto bar = ContactsBarParts::toolbar({{0, 0}, {498, 48}}, {{0, 0}, {498, 48}});
    addSubview(bar);
    popBtn_ = ContactsBarParts::button({{400, 8}, {80, 30}}, "butedit.png", kEditTitle);
    // Weak, as the view owns the button and the table: a strong pointer in the button's action
    // would form a cycle and keep the view alive.
    std::weak_ptr<ContactsDetailView> self = std::static_pointer_cast<ContactsDetailView>(shared_from_this());
    popBtn_->addTarget(self, [self](UIControl&) {
        if (auto view = self.lock()) view->EditType();
    });
    bar->addSubview(popBtn_);
    bar->addSubview(ContactsBarParts::title({{200, 5}, {100, 30}}, kTitle));

    table_ = std::make_shared<UITableView>(CGRect{{0, 48}, {498, 622}}, UITableViewStyle::Plain);
    table_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table_->setBackgroundColor(UIColor::clearColor());
    table_->setDataSource(self);
    table_->setDelegate(self);
    addSubview(table_);
    reloadDataArray();
}

void ContactsDetailView::reloadDataArray() {
    contactsLogArray_ = Common::sharedManager().readContactLog();
    // The row methods use the array without a null check, so a missing log becomes an empty one.
    if (!contactsLogArray_) contactsLogArray_ = Array::make();
    if (table_) table_->reloadData();
}

void ContactsDetailView::EditType() {
    editType_ = !editType_;
    table_->setEditing(editType_, true);
    popBtn_->setTitle(std::string(editType_ ? kDoneTitle : kEditTitle));
}

int ContactsDetailView::tableViewNumberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(contactsLogArray_->size());
}

std::optional<CGFloat> ContactsDetailView::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> ContactsDetailView::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                    const NSIndexPath& indexPath) {
    auto cell = ContactsLogCell::dequeueOrLoad(tableView);
    const Value entry = contactsLogArray_->get(static_cast<std::size_t>(indexPath.row()));
    // An entry that is not a dictionary still takes its row, with four empty texts, so row numbers
    // and array positions stay equal.
    cell->showEntry(entry.isDict() ? *entry.dict() : Dict());
    return cell;
}

void ContactsDetailView::tableViewCommitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                     const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyleDelete) return;
    if (indexPath.row() < 0 || static_cast<std::size_t>(indexPath.row()) >= contactsLogArray_->size()) return;
    // The entry goes before the row: the table asks for the row count again and must find it one
    // smaller.
    contactsLogArray_->removeAt(static_cast<std::size_t>(indexPath.row()));
    tableView.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimation::Fade);
    tableView.reloadData();
    Common::sharedManager().saveContactLog(contactsLogArray_);
}

}  // namespace velora::app
