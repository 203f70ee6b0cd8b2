#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/cloudtree/OuterChainShareManagementDelegate.h"
#include "Classes/media/DocTabelCell.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/content/CatalogDelegate.h"
#include "Classes/session/content/CatalogRequest.h"
#include "Classes/session/content/ContentDelegate.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/session/content/ContentRequest.h"
#include "Classes/uikit/CustomSegmentedControl.h"
#include "Classes/uikit/CustomSegmentedControlDelegate.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/foundation/Array.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The documents screen of the detail pane, from the interface file
// "DocViewController": the account's cloud documents 20 at a time or the
// files of Documents/docFile, each row with an action strip (download or
// upload, share link, delete), a tap opening the document in the viewer.
// Questions remember the file they ask about, not its row, so a list that
// changed meanwhile never loses another file. Main thread.
class DocViewController : public UIViewController,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public SubstitutableDetailViewController,
                          public CustomSegmentedControlDelegate,
                          public ContentDelegate,
                          public CatalogDelegate,
                          public UIAlertViewDelegate,
                          public UIPopoverControllerDelegate,
                          public OuterChainShareManagementDelegate {
public:
    static constexpr const char* kNibName = "DocViewController";
    static constexpr const char* kDocFolder = "/Documents/docFile";
    static constexpr const char* kCloudTitle = "云端文档";
    static constexpr const char* kLocalTitle = "本地文档";
    static constexpr const char* kMoreText = "获取更多";
    static constexpr const char* kFetchingText = "获取中...";
    static constexpr const char* kDeleteText = "请确定删除操作!";
    static constexpr const char* kOverwriteText = "本地已经存在是否覆盖？";
    static constexpr const char* kDefaultIcon = "defaultdoc.png";
    static constexpr int kCloudDeleteAlertTag = 101;
    static constexpr int kLocalDeleteAlertTag = 102;
    static constexpr int kOverwriteAlertTag = 103;
    static constexpr int kPageSize = 20;
    static constexpr int kTagBase = 1000;
    static constexpr int kDownloadTagBase = 6000;
    static constexpr int kListRequestType = 3003;
    static constexpr int kDeleteRequestType = 2001;
    static constexpr int kDeleteReplyType = 2005;
    static constexpr double kStripLockSeconds = 0.6;
    static constexpr double kStripReloadSeconds = 0.32;

    DocViewController();
    ~DocViewController() override;

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // Lists.
    void getCloudFile();
    void loadMore();
    void getLocalFail();
    void creatDocFile();
    void fastUpload();
    void setContentValue(const ArrayRef& contents, int status) override;
    void contentRequestEndedWithoutValue(int status) override;
    void touchDownAtSegmentIndex(unsigned index) override;
    std::shared_ptr<UIButton> buttonFor(CustomSegmentedControl& control, unsigned index) override;

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void pushToNextView(int row);
    // The type icon of an extension, or the default document icon.
    static UIImageRef selectIcon(const std::string& extension);

    // The action strip (the sender's tag is row + 1000).
    void showAcitonSheet(UIControl& sender);
    void reloadTableView(int tag);
    void setTableTouch();

    // The strip's actions and their questions.
    void deleteFile(UIControl& sender);
    void downLoadFile(UIControl& sender);
    void shareOutside(UIControl& sender);
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void showMessageBox();
    void deleteCloudFile(int row);
    void deleteSelfFile(int row);
    void downloadCloudFile(int row);
    void uploadFile(int row);
    // The upload copy in Documents, named after the file, the second and
    // the row; nothing when that name is taken (the old copy is removed).
    std::optional<std::string> writeToLocal(const Bytes& data, int row, const std::string& suffix,
                                            const std::string& uploadFileName);
    void setCatalogValue(const ArrayRef& values, int type) override;

    // Transfers and the split view.
    void pushToProgressView();
    void upDownBtnPressed();
    void dismissPopover();
    void popoverControllerDidDismissPopover(UIPopoverController& popover) override;
    void showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) override;
    void invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) override;

    const std::shared_ptr<UITableView>& docTableView() const { return docTableView_; }
    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<UIImageView>& docImage() const { return docImage_; }
    const std::shared_ptr<UIImageView>& noNetImage() const { return noNetImage_; }
    const std::shared_ptr<CustomSegmentedControl>& segmentedCtrlView() const { return segmentedCtrlView_; }
    const std::shared_ptr<UIPopoverController>& upDownloadPopover() const { return upDownloadPopover_; }
    const ArrayRef& wordArray() const { return wordArray_; }
    const std::vector<std::string>& fileList() const { return fileList_; }
    const std::string& starPage() const { return starPage_; }
    const std::string& fileUrl() const { return fileUrl_; }
    bool ishasMore() const { return ishasMore_; }
    bool isNatureFile() const { return isNatureFile_; }
    bool isShowBtn() const { return isShowBtn_; }
    int selectCellrow() const { return selectCellrow_; }
    bool isHUDShown() const { return hudShown_; }

protected:
    // What the e-book screen changes: the nib-less layout, its list
    // request, which documents open, its rows and its upload folder.
    explicit DocViewController(std::optional<std::string> nibName);
    virtual std::vector<std::string> segmentTitles() const { return {kCloudTitle, kLocalTitle}; }
    virtual void requestCloudPage(const std::string& start, const std::string& end);
    virtual void didRequestCloudPage() {}
    virtual bool mayTapCloudRows() const { return true; }
    // May refuse with a message of its own.
    virtual bool opensLocal(int row);
    virtual bool opensCloud(const ContentModel& item);
    virtual std::string moreRowText() const { return kMoreText; }
    virtual std::shared_ptr<DocTabelCell> makeCell() const { return DocTabelCell::create(); }
    // The request type the list request posts, for the destruction.
    int listRequestType_ = kListRequestType;
    virtual std::optional<std::string> uploadCatalogID() const { return app_->docCatalogID(); }
    virtual void didListLocalFile(const std::string& /*name*/) {}
    virtual void willListLocalFiles() {}
    virtual void setUpToolbarItems(const std::vector<UIBarButtonItemRef>& items);
    // The start after the view's layout: strip, segments, indicator,
    // queues, the first cloud request and the upload shortcut.
    void startScreen();

    std::shared_ptr<UITableView> docTableView_;
    std::shared_ptr<UIToolbar> toolbar_;
    std::shared_ptr<UIImageView> docImage_;
    std::shared_ptr<UIImageView> noNetImage_;
    std::vector<std::string> fileList_;
    std::string fileUrl_;
    AppContextManagement* app_ = nullptr;
    std::shared_ptr<ContentRequest> contentReqst_;

private:
    ArrayRef wordArray_;
    std::string starPage_ = "1";
    bool ishasMore_ = false;
    bool isNatureFile_ = false;
    int selectCellrow_ = 0;
    int showBtn_ = 0;
    bool isShowBtn_ = false;
    // The item a pending question is about: a content id or a file name.
    std::string pendingDownloadID_;
    std::string pendingDeleteItem_;
    bool pendingDeleteIsLocal_ = false;
    std::string deletingContentID_;
    std::shared_ptr<CatalogRequest> catalogReq_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    bool hudShown_ = false;
    std::shared_ptr<CustomSegmentedControl> segmentedCtrlView_;
    std::shared_ptr<UIPopoverController> upDownloadPopover_;

    std::weak_ptr<DocViewController> weakSelf();
    void after(double seconds, std::function<void(DocViewController&)> action);
    int cloudCount() const { return static_cast<int>(wordArray_->size()); }
    std::shared_ptr<ContentModel> cloudItem(int row) const;
    void showHUD();
    void hideHUD();
    void configureCell(DocTabelCell& cell, int row);
    void observeNotifications();
    int cloudRowWithID(const std::string& contentID) const;
    int localRowNamed(const std::string& name) const;
    void showQuestion(const std::string& message, int tag);
};

}  // namespace velora::app
