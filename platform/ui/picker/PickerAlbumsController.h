#pragma once

#include <memory>
#include <vector>

#include "platform/stores/AssetsGroup.h"
#include "platform/ui/controllers/UITableViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIImagePickerController;

// The picker's first screen from the photo library: one row per group of
// the library (the saved photos, then the albums by name) with its poster
// thumbnail, its name and how many of the picker's media it holds. The
// groups arrive from the library on the run loop; a tap on a row opens the
// group's grid in the picker. Main thread only.
class PickerAlbumsController : public UITableViewController {
public:
    static constexpr CGFloat kRowHeight = 57;

    PickerAlbumsController(std::weak_ptr<UIImagePickerController> picker, stores::AssetsGroup::Filter filter);

    const std::vector<stores::AssetsGroupRef>& groups() const { return groups_; }
    // The album's poster, no taller than a row.
    static UIImageRef posterOf(const stores::AssetsGroup& group);

    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::weak_ptr<UIImagePickerController> picker_;
    stores::AssetsGroup::Filter filter_;
    std::vector<stores::AssetsGroupRef> groups_;
};

}  // namespace velora::platform::ui
