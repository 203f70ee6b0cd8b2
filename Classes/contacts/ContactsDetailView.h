#pragma once

#include <memory>

#include "platform/foundation/Array.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The contact-sync log beside the contacts screen: a bar with "操作" to
// delete entries and the user's log, newest first, one 100-point row per
// successful run. A deleted row leaves the log file at once. Make it with
// create(). Main thread.
class ContactsDetailView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr const char* kEditTitle = "操作";
    static constexpr const char* kDoneTitle = "完成";
    static constexpr const char* kTitle = "同步日志";
    static constexpr CGFloat kRowHeight = 100;

    static std::shared_ptr<ContactsDetailView> create(CGRect frame);
    explicit ContactsDetailView(CGRect frame) : UIView(frame) {}

    // Reads the log again and reloads the table.
    void reloadDataArray();
    // The edit button's action: editing on or off.
    void EditType();

    const ArrayRef& contactsLogArray() const { return contactsLogArray_; }
    const std::shared_ptr<UITableView>& table() const { return table_; }
    const std::shared_ptr<UIButton>& popBtn() const { return popBtn_; }
    bool editType() const { return editType_; }

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void tableViewCommitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                     const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    ArrayRef contactsLogArray_ = Array::make();
    std::shared_ptr<UITableView> table_;
    std::shared_ptr<UIButton> popBtn_;
    bool editType_ = false;

    void creatMainView();
};

}  // namespace velora::app
