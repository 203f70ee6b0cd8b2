/*
 * Declares the table controller that lists albums and leads to the next screen. A caller first
 * stores the context: the page it came from, the mode, the target folder and the parent. The table
 * callbacks then take their rows from one shared list, assetGroups_, where a row number is an
 * index. The setters here only store values and do not refresh the table, so set them before the
 * view loads or reload afterwards.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UITableViewController.h"

namespace velora::app {

// The device's albums in a popover, one row each ("name (count)", poster):
// a row opens the album's asset grid, or the collage chooser in collage
// mode (fromWhereType 1). Where the library refuses access the list shows
// "notOpenLocationService" under "本地相册" and takes no touches.
//
// Make it with std::make_shared (the interface file "ApAlbumPickerController"
// for the collage row, none otherwise). Main thread only.
class ApAlbumPickerController : public UITableViewController {
public:
    static constexpr const char* kNibName = "ApAlbumPickerController";
    static constexpr const char* kLoadingTitle = "加载中...";
    static constexpr const char* kTitle = "选择照片";
    static constexpr const char* kRefusedTitle = "本地相册";
    static constexpr const char* kRefusedImage = "notOpenLocationService";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kRowFormat = "%@ (%d)";
    static constexpr CGFloat kRowHeight = 57;
    // At 57 points a row, a height of 376 has room for six full rows (342) and part of a seventh.
    static constexpr CGSize kPopoverSize{320, 376};
    static constexpr int kVideoPage = 3;
    // Compared by value with fromWhereType, which starts at 0, so a controller nobody configured
    // is not in collage mode.
    static constexpr int kCollageMode = 1;

    explicit ApAlbumPickerController(std::optional<std::string> nibName = std::nullopt);
    ~ApAlbumPickerController() override;

    void viewDidLoad() override;
    void reloadTableView();

    // Returns a reference into the controller: it is good only while the controller lives, and its
    // elements change when setAssetGroups replaces the list. Copy it to keep a snapshot.
    const std::vector<AssetsGroupRef>& assetGroups() const { return assetGroups_; }
    void setAssetGroups(std::vector<AssetsGroupRef> groups) { assetGroups_ = std::move(groups); }
    int pageFrom() const { return pageFrom_; }
    void setPageFrom(int page) { pageFrom_ = page; }
    int fromWhereType() const { return fromWhereType_; }
    void setFromWhereType(int type) { fromWhereType_ = type; }
    const std::optional<std::string>& parentFoldID() const { return parentFoldID_; }
    void setParentFoldID(std::optional<std::string> id) { parentFoldID_ = std::move(id); }
    // The type is erased, so the caller must cast the result to exactly the type that was stored;
    // nothing checks this at run time. Null once the parent is gone or when none was set.
    std::shared_ptr<void> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<void> parent) { parent_ = std::move(parent); }
    const std::shared_ptr<UIImageView>& refusedView() const { return refusedView_; }

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::vector<AssetsGroupRef> assetGroups_;
    // Weak, so this controller does not keep its parent alive and the two cannot form an ownership
    // cycle.
    std::weak_ptr<void> parent_;
    std::optional<AssetsLibrary> library_;
    int pageFrom_ = 0;
    int fromWhereType_ = 0;
    std::optional<std::string> parentFoldID_;
    // Null to begin with, so users of refusedView() must check it first.
    std::shared_ptr<UIImageView> refusedView_;

    std::shared_ptr<ApAlbumPickerController> self();
    void listAlbums();
    void showRefused();
    AssetsGroup::Filter rowFilter() const;
    std::shared_ptr<UIViewController> gridFor(const AssetsGroupRef& group);
    std::shared_ptr<UIViewController> collageChooserFor(const AssetsGroupRef& group);
};

}  // namespace velora::app
