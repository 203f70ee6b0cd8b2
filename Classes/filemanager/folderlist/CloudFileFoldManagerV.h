/*
 * Declares the list view that acts as data source and delegate for its own table, cells, add
 * popover, alerts, sheets and pickers, so their callbacks meet in one object and share its state.
 * An owner calls create(), sets the path and the delegate, and then calls refreshUI(), which fills
 * rows_ and connects the table. Items are addressed by section throughout, the row being 0 each
 * time, so the selection and the open toolbar are kept as section numbers and have to follow when
 * the rows change.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/cloudtree/CloudFoldModel.h"
#include "Classes/cloudtree/OuterChainShareManagementDelegate.h"
#include "Classes/filemanager/folderlist/CloudFFMAddV.h"
#include "Classes/filemanager/folderlist/CloudFFMAddVDelegate.h"
#include "Classes/filemanager/folderlist/CloudFileFoldManagerVDelegate.h"
#include "Classes/filemanager/folderlist/CloudManagerFoldCell.h"
#include "Classes/filemanager/folderlist/CloudManagerFoldCellDelegate.h"
#include "Classes/filemanager/folderlist/FolderListRows.h"
#include "Classes/filemanager/folderlist/FolderListSelection.h"
#include "Classes/filemanager/folderlist/PickedMovieUpload.h"
#include "Classes/filemanager/folderlist/UploadPickerPopover.h"
#include "Classes/filemanager/folderlist/cloudManagerFileCell.h"
#include "Classes/filemanager/folderlist/cloudManagerFileCellDelegate.h"
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVCDelegate.h"
#include "Classes/photos/webimages/CiWebImageManagerDelegate.h"
#include "Classes/uikit/RefreshView.h"
#include "Classes/uikit/RefreshViewDelegate.h"
#include "platform/ui/alerts/UIActionSheetDelegate.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/picker/UIImagePickerControllerDelegate.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextFieldDelegate.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One folder of the cached cloud tree (or the starred files) as a list:
// sub-folders first (system ones before the newest), then files (newest
// first), then, while the server holds more, a "more" row that asks for the
// next page when shown. A top bar holds the title, back (below the top
// level), "+ 添 加" and "多 选"; pull-to-refresh asks the owner to reload. It
// sends file-manager requests but never reads their replies: the owner
// listens, clears isLoadingNextData and calls refreshUI. Row toolbars open
// one at a time; the multi-select mode ticks rows for batch download, share
// and delete. The selection is keyed by section but follows its items: a
// refresh re-keys it by id and drops what is gone. "+ 添 加" opens the
// pickers that upload into the folder; a picked movie is copied into
// Documents (one copy at a time) and then queued.
//
// Make it with create(); the delegate is not owned. Main thread only.
class CloudFileFoldManagerV : public UIView,
                              public UITableViewDataSource,
                              public UITableViewDelegate,
                              public RefreshViewDelegate,
                              public CiWebImageManagerDelegate,
                              public CloudManagerFoldCellDelegate,
                              public cloudManagerFileCellDelegate,
                              public CloudFFMAddVDelegate,
                              public OuterChainShareManagementDelegate,
                              public UIAlertViewDelegate,
                              public UIActionSheetDelegate,
                              public UITextFieldDelegate,
                              public UIPopoverControllerDelegate,
                              public UIImagePickerControllerDelegate,
                              public CloudUploadMusicDocVCDelegate {
public:
    // Folders, files and the "more" row share this height; the table's own row height is set to
    // the same value.
    static constexpr CGFloat kRowHeight = 50;
    // Starts at 81, where the top bar ends (33 + 48).
    static constexpr CGRect kTableFrame{{0, 81}, {818, 625}};
    // The batch bar holds its 44-point icons and, shown, ends where the
    // window does: the list stands 64 points below the window's top, under
    // the status bar and the navigation bar.
    static constexpr CGFloat kEditToolBarHeight = 44;
    // 704 - 44 = 660, in this view's coordinates.
    static constexpr CGFloat kEditToolBarShownY = 704 - kEditToolBarHeight;
    // One point below 704, so the hidden bar lies wholly under the visible part.
    static constexpr CGFloat kEditToolBarHiddenY = 705;
    static constexpr const char* kMoreText = "正在下载更多数据...";
    static constexpr const char* kOffline = "网络故障,请先确保网络畅通";
    // The same words as kOffline but with a full-width comma; the two are different strings when
    // compared.
    static constexpr const char* kOfflineFullComma = "网络故障，请先确保网络畅通";
    static constexpr const char* kQueued = "已添加到传输列表";
    static constexpr const char* kDeleting = "删除中...";
    // Ends with a line break, so whatever is appended starts on its own line.
    static constexpr const char* kShareTextFormat = "我通过Velora外链分享文件给您!下载地址为：\n";
    static constexpr const char* kNoMovieLibrary = "对不起,设备不支持视频库";
    static constexpr const char* kMovieStillCopying = "上一视频正在编码中，请稍后再上传下一视频";
    static constexpr const char* kMoviePickerTitle = "视频";
    // All alerts report to one alertViewClickedButtonAtIndex(), which needs a tag to tell them
    // apart.
    enum AlertTag { kNewFoldAlert = 0, kBatchDeleteAlert = 1, kOverwriteAlert = 2 };
    // These numbers overlap with AlertTag, which does no harm as sheets have a callback of their
    // own.
    enum SheetTag { kBatchShareSheet = 0, kSingleShareSheet = 1 };

    // isRootV is fixed for the life of the view: it decides whether a back button is built and
    // which title is shown.
    static std::shared_ptr<CloudFileFoldManagerV> create(CGRect frame, bool isRootV);
    ~CloudFileFoldManagerV() override;

    // Reads the folder at foldPathStr() again and redraws everything that depends on it. Call it
    // after changing the path or the starred mark, and once the cached tree has new data; before
    // the first call the list is empty and its two right-hand buttons are hidden.
    void refreshUI();
    bool isLoadingNextData() const { return isLoadingNextData_; }
    // Pass false when a page has arrived or failed. While it stays true the "more" row sends no
    // further request.
    void setIsLoadingNextData(bool loading) { isLoadingNextData_ = loading; }
    // Takes a section number, or -1 for no open toolbar, and reloads the table without animating
    // the change.
    void showCellToolBarNum(int section);
    void showEditToolBar(bool show);

    bool isRootV() const { return isRootV_; }
    const std::string& foldPathStr() const { return foldPathStr_; }
    // Only stores the path; the rows, the title and the selection change at the next refreshUI().
    void setFoldPathStr(std::string path) { foldPathStr_ = std::move(path); }
    bool isSignFold() const { return isSignFold_; }
    // Likewise takes effect on the title at the next refreshUI().
    void setIsSignFold(bool sign) { isSignFold_ = sign; }
    // Null once the owner is gone; the result keeps the owner alive for as long as the caller
    // holds it.
    std::shared_ptr<CloudFileFoldManagerVDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CloudFileFoldManagerVDelegate> delegate) { delegate_ = std::move(delegate); }

    // The controls, for the owner and the tests.
    const CloudFoldModelRef& foldModel() const { return rows_.folder(); }
    const std::shared_ptr<UITableView>& tableView() const { return g_FileFoldTV_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return g_lblTitle_; }
    const std::shared_ptr<UIButton>& addButton() const { return g_NavigationAdd_; }
    const std::shared_ptr<UIButton>& editButton() const { return g_NavigationEdit_; }
    // Null in a top-level list.
    const std::shared_ptr<UIButton>& backButton() const { return backButton_; }
    // Never null after create(), even while the popover is off screen.
    const std::shared_ptr<CloudFFMAddV>& addView() const { return g_addV_; }
    const std::shared_ptr<UIView>& editToolBar() const { return g_EditToolBarView_; }
    const std::shared_ptr<UIButton>& editDownloadButton() const { return g_BtnDownLoadEditTool_; }
    const std::shared_ptr<UIButton>& editShareButton() const { return g_BtnShareEditTool_; }
    const std::shared_ptr<UIButton>& editDeleteButton() const { return g_BtnDelEditTool_; }
    const std::shared_ptr<UITextField>& newFoldField() const { return g_tfNewFold_; }
    const std::shared_ptr<RefreshView>& refreshView() const { return g_refreshView_; }
    const std::shared_ptr<UIPopoverController>& uploadPopover() const { return uploadPopover_.popover(); }
    const std::shared_ptr<UIImagePickerController>& videoPicker() const { return g_VideoPicker_; }
    bool isMovieConverting() const { return movieUpload_->isCopying(); }
    const std::string& movieUploadName() const { return movieUpload_->name(); }
    bool isEditing() const { return g_isEditing_; }
    // The section whose toolbar is open, or -1.
    int cellToolBarShowNum() const { return g_CellToolBarShowNum_; }
    // The ticked sections, ascending.
    std::vector<int> selectedSections() const;
    const std::string& outLineString() const { return outLineString_; }

    // Top bar and toolbar actions.
    void clickBackBtn();
    // Tells the owner first and then cancels the image downloads made for this list.
    void clickAddBtn();
    void clickEditBtn();
    void clickEditDownLoad();
    void clickEditShare();
    void clickEditDelete();
    // No control sends these three.
    void clickEditSelectAllOrCancel();
    void clickEditMove();
    void clickSignFold();
    void showAlertMessage(const std::string& text);

    // Also refreshes the batch buttons, so it is more than a plain count.
    int numberOfSectionsInTableView(UITableView& tableView) override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    // Building the "more" row has a side effect: it may send the request for the next page.
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override;
    // Starts the loading display and passes the reload to the owner; the display stops in
    // refreshUI(), so the owner has to call that when the reload ends, whether or not it brought
    // anything.
    void refreshViewDidCallBack() override;
    void webImageManagerDidFinishWithImage(CiWebImageManager& manager, const UIImageRef& image) override;

    void cloudManagerFoldCellClickSelectFoldBtn(CloudManagerFoldCell& cell) override;
    void CloudManagerFoldCellClickShare(CloudManagerFoldCell& cell) override;
    void CloudManagerFoldCellClickDel(CloudManagerFoldCell& cell) override;
    void CloudManagerFoldCellShowToolBar(CloudManagerFoldCell& cell, bool show) override;
    // Has to follow each toolbar movement of a folder row: until it comes, toggleToolBar() turns
    // down requests from all rows.
    void CloudManagerFoldCellShowOrHideToolBarFinish(CloudManagerFoldCell& cell) override;
    void cloudManagerFoldCellClickBeginRenameFoldBtn(CloudManagerFoldCell& cell) override;
    void cloudManagerFoldCellClickRenameFoldBtn(CloudManagerFoldCell& cell) override;
    void cloudManagerFoldCellClickEndRenameFoldBtn(CloudManagerFoldCell& cell) override;

    void cloudManagerFileCellClickSelectFileBtn(cloudManagerFileCell& cell) override;
    void cloudManagerFileCellClickDownLoadBtn(cloudManagerFileCell& cell) override;
    void cloudManagerFileCellClickShareBtn(cloudManagerFileCell& cell) override;
    void cloudManagerFileCellClickDelFileBtn(cloudManagerFileCell& cell) override;
    void CloudManagerFileCellShowToolBar(cloudManagerFileCell& cell, bool show) override;
    // The same duty for file rows; both clear one shared flag.
    void CloudManagerFileCellShowOrHideToolBarFinish(cloudManagerFileCell& cell) override;
    void cloudManagerFileCellClickBeginRenameFileBtn(cloudManagerFileCell& cell) override;
    void cloudManagerFileCellClickRenameFileBtn(cloudManagerFileCell& cell) override;
    void cloudManagerFileCellClickEndRenameFileBtn(cloudManagerFileCell& cell) override;
    void cloudManagerFileCellClickSignFileBtn(cloudManagerFileCell& cell) override;
    void cloudManagerFileCellClickMoveFileBtn(cloudManagerFileCell& cell) override;

    void CloudFFMAddVDelegateClickClickOutSideToRemove(CloudFFMAddV& addView) override;
    void CloudFFMAddVDelegateClickAddPic(CloudFFMAddV& addView) override;
    void CloudFFMAddVDelegateClickAddMovie(CloudFFMAddV& addView) override;
    void CloudFFMAddVDelegateClickAddMusic(CloudFFMAddV& addView) override;
    void CloudFFMAddVDelegateClickAddDoc(CloudFFMAddV& addView) override;
    void CloudFFMAddVDelegateClickCreateFold(CloudFFMAddV& addView) override;

    void setOuterChainValue(const DictRef& result, int status) override;
    void setOuterChainBatchValue(const ArrayRef& results) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, int buttonIndex) override;
    bool textFieldShouldReturn(UITextField& textField) override;
    void popoverControllerDidDismissPopover(UIPopoverController& popover) override;
    void CloudUploadMusicDocVCClickBack(CloudUploadMusicDocVC& picker) override;
    void CloudUploadMusicDocVCClickUpload(CloudUploadMusicDocVC& picker) override;
    void imagePickerController(UIImagePickerController& picker, const DictRef& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
    void navigationControllerWillShowViewController(UINavigationController& navigationController,
                                                    UIViewController& viewController, bool animated) override;

private:
    // Private so that create() is the way in: a view made without a shared_ptr could not run
    // build().
    CloudFileFoldManagerV(CGRect frame, bool isRootV);
    void build();
    void buildTopBar();
    void buildEditToolBar();
    void buildNewFoldField();
    // Needs a shared_ptr that owns the view, so it must not be called from the constructor or the
    // destructor.
    std::shared_ptr<CloudFileFoldManagerV> self();
    // A control's action that calls `action` while the list lives.
    UIControl::Action on(void (CloudFileFoldManagerV::*action)());

    // List (the view's own file).
    std::shared_ptr<UITableViewCell> moreCell(UITableView& tableView);
    // Expects a file section, as the file is used without a null check. Without an owner it does
    // nothing.
    void openFile(UITableView& tableView, const NSIndexPath& indexPath);
    // True when online and not in multi-select mode. The start and the end of a drag are passed to
    // the refresh view only then.
    bool refreshAllowed() const;
    void refreshTitleLabel();
    // Opens or closes one row's toolbar, closing another that is open. A call made while a toolbar
    // is still moving is dropped, not queued.
    void toggleToolBar(UITableViewCell& cell, int section, bool show);
    int sectionOf(const NSIndexPath& indexPath) const { return indexPath.section(); }
    // Style is one of the names in CloudRequestStyles. Replies do not come back through this view.
    void send(const char* style, const DictRef& parameters) const;
    void timedNotice(const std::string& text);
    void busyNotice(const std::string& text);
    // Takes the popover off the screen but keeps it for the next time.
    void removeAddView();

    // Rows.
    std::shared_ptr<UITableViewCell> folderCell(UITableView& tableView, const NSIndexPath& indexPath);
    std::shared_ptr<UITableViewCell> fileCell(UITableView& tableView, const NSIndexPath& indexPath);
    UIImageRef fileIcon(const CloudFileModel& file, cloudManagerFileCell& cell);

    // Single-row actions.
    static std::string shareTextFor(const std::string& addresses);
    // A tag of two characters or more stars a file.
    static bool hasStarTag(const CloudFileModel& file);
    // Static: it works on the field it is given and touches nothing in the list.
    static void setUpNewFoldField(UITextField& field);
    void showShareSheet(int tag);
    void shareOne(const DictRef& parameters);
    void createFold();
    void beginRename(UITableViewCell& cell, const NSIndexPath& indexPath);
    void endRename(UITableViewCell& cell);

    // Uploads.
    void openMusicDocPicker(int style);
    void presentUploadPopover();
    void dismissPopoverWhenUpLoadFirstFinish();

    // Multi-select.
    void refreshEditUIBtnStatus();
    void selectSection(int section, bool selected);
    // Has to run after rows_ has been refilled and before the title is set, which is where
    // refreshUI() calls it.
    void rekeySelection();
    void animateEditToolBar(CGFloat y);
    void deleteSelection();

    std::shared_ptr<UITableView> g_FileFoldTV_;
    // Turns section numbers into folders and files. Refilled in refreshUI(), after which section
    // numbers taken earlier may mean other items.
    FolderListRows rows_;
    std::shared_ptr<CloudFFMAddV> g_addV_;
    std::shared_ptr<UIButton> g_NavigationAdd_;
    std::shared_ptr<UIButton> g_NavigationEdit_;
    std::shared_ptr<UIButton> backButton_;
    std::shared_ptr<UIButton> g_BtnDownLoadEditTool_;
    std::shared_ptr<UIButton> g_BtnDelEditTool_;
    std::shared_ptr<UIButton> g_BtnShareEditTool_;
    // Built hidden at kEditToolBarHiddenY. It is added after the table and therefore lies over it
    // when shown.
    std::shared_ptr<UIView> g_EditToolBarView_;
    CloudFileModelRef g_upLoadFileModel_;
    // Its size is the count shown in the title during multi-select.
    FolderListSelection selection_;
    // Set up in build(), with this view as its delegate, but not added to the list there.
    std::shared_ptr<UITextField> g_tfNewFold_;
    UploadPickerPopover uploadPopover_;
    std::shared_ptr<UIImagePickerController> g_VideoPicker_;
    // Created with the view and never replaced, so isMovieConverting() and movieUploadName() need
    // no null check.
    const std::shared_ptr<PickedMovieUpload> movieUpload_ = std::make_shared<PickedMovieUpload>();
    std::shared_ptr<UILabel> g_lblTitle_;
    std::shared_ptr<UIAlertView> g_newFoldAlertView_;
    std::shared_ptr<RefreshView> g_refreshView_;
    // True while a toolbar is opening or closing, not while one stands open; g_CellToolBarShowNum_
    // tells that.
    bool g_CellToolBarIsShowing_ = false;
    // While true, row taps tick instead of open, and pull-to-refresh is held back.
    bool g_isEditing_ = false;
    // While true, row taps and the toolbars of file rows are ignored.
    bool g_isRenaming_ = false;
    // A section number, or -1 for none. It may outlast a shrinking list, so check it against
    // itemCount() before use.
    int g_CellToolBarShowNum_ = -1;
    std::string outLineString_;
    std::string fileAddress_;
    std::string addressString_;
    bool isRootV_ = false;
    // Ids joined by "/", from the root down. It is the key for rows_.hold() and the stem for a
    // sub-folder's path.
    std::string foldPathStr_;
    bool isSignFold_ = false;
    // Weak, so it is locked for each message; with the owner gone the message is dropped.
    std::weak_ptr<CloudFileFoldManagerVDelegate> delegate_;
    // Set when the "more" row sends its request; within the list's table code nothing resets it,
    // that is left to setIsLoadingNextData().
    bool isLoadingNextData_ = false;
    // Set by the first refreshUI(), so that the table's delegate and data source are assigned
    // once.
    bool tableConnected_ = false;
};

}  // namespace velora::app
