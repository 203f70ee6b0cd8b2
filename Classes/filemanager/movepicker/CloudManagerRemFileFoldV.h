#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/cloudtree/CloudFoldModel.h"
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldVDelegate.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One level of the move picker: a title bar (with a back button below the
// top level), the sub-folders of the shown folder from the cached tree, and
// a toolbar with "移动到这里..." and "取 消". The folders being moved are left
// out, so nothing moves into itself; system folders come first, then the
// newest. It lists a private copy of the folder, so the tree is never
// changed. Make it with create(); the delegate is not owned. Main thread only.
class CloudManagerRemFileFoldV : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr CGFloat kRowHeight = 50;
    static constexpr const char* kTopTitle = "云端文件";

    static std::shared_ptr<CloudManagerRemFileFoldV> create(CGRect frame);

    // Lists the folder at foldPathString again; an empty path lists nothing.
    void refreshUI();
    void clickMoveHere();
    void clickMoveCancel();
    void clickBack();

    const std::string& foldPathString() const { return foldPathString_; }
    void setFoldPathString(std::string path) { foldPathString_ = std::move(path); }
    const std::vector<std::string>& foldsArray() const { return foldsArray_; }
    void setFoldsArray(std::vector<std::string> ids) { foldsArray_ = std::move(ids); }
    std::shared_ptr<CloudManagerRemFileFoldVDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CloudManagerRemFileFoldVDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<UITableView>& tableView() const { return foldsPathTableView_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return g_TitleLable_; }
    const std::shared_ptr<UIButton>& backButton() const { return g_BackBtn_; }
    const std::shared_ptr<UIButton>& moveHereButton() const { return moveHereButton_; }
    const std::shared_ptr<UIButton>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<UIView>& toolBarView() const { return toolBarView_; }
    // The listed sub-folders, in their order.
    std::vector<CloudFoldModelRef> listedFolders() const;

    int numberOfSectionsInTableView(UITableView& tableView) override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    explicit CloudManagerRemFileFoldV(CGRect frame);
    void build();
    std::shared_ptr<CloudManagerRemFileFoldV> self();
    // The shown folder's copy with its sub-folders filtered and sorted.
    CloudFoldModelRef filteredCopy(const CloudFoldModel& shown) const;

    std::shared_ptr<UITableView> foldsPathTableView_;
    CloudFoldModelRef foldModel_;
    std::shared_ptr<UIView> toolBarView_;
    std::shared_ptr<UILabel> g_TitleLable_;
    std::shared_ptr<UIButton> g_BackBtn_;
    std::shared_ptr<UIButton> moveHereButton_;
    std::shared_ptr<UIButton> cancelButton_;
    std::string foldPathString_;
    std::vector<std::string> foldsArray_;
    std::weak_ptr<CloudManagerRemFileFoldVDelegate> delegate_;
};

}  // namespace velora::app
