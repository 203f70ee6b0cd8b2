#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/transfermanager/AutomaticBackupTaskView.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/transfermanager/TransferRow.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/Namespace.h"

namespace velora::app {

class UpDownloaderTableCell;
class UpDownloadFinishedTableCell;

// The transfer manager: the in-progress tab (every user upload and download
// not finished, grouped by state, with the backup row under it while the
// automatic backup is on) and the finished tab (both queues' records, newest
// first) on one table, with the right button of the navigation bar pausing
// or resuming every task, or clearing every record. A tap on an in-progress
// row pauses or resumes that task; a tap on a record announces it
// ("UpDownloaderDidSelect" / "UpDownloaderDidSelectDown").
//
// It keeps no state between openings: its rows are rebuilt from the shared
// queues on every refresh, and after each rebuild it lets the automatic
// backup run only while no user transfer is running or waiting. A progress
// notification updates the one visible cell of its task, without a reload.
//
// Make it with create(); the openers put it in a navigation controller in a
// 320 x 480 popover. Main thread only.
class UpDownloaderViewController : public UIViewController,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate,
                                   public UIAlertViewDelegate {
public:
    static constexpr const char* kUpDownloaderDidSelectNotification = "UpDownloaderDidSelect";
    static constexpr const char* kUpDownloaderDidSelectDownNotification = "UpDownloaderDidSelectDown";
    static constexpr const char* kTitle = "传输管理";
    static constexpr const char* kInProgressTab = "正在传输";
    static constexpr const char* kFinishedTab = "传输完成";
    static constexpr const char* kPauseAll = "全部暂停";
    static constexpr const char* kResumeAll = "全部恢复";
    static constexpr const char* kNothingToPause = "一键暂停";
    static constexpr const char* kClearAll = "全部清空";
    static constexpr const char* kPausing = "正在暂停";
    static constexpr const char* kResuming = "正在恢复";
    static constexpr int kClearAllAlertTag = 203;
    static constexpr int kClearDownloadsAlertTag = 201;
    static constexpr int kClearUploadsAlertTag = 202;
    static constexpr CGSize kPopoverSize{320, 376};

    static std::shared_ptr<UpDownloaderViewController> create();
    ~UpDownloaderViewController() override;

    const std::string& msdn() const { return msdn_; }
    void setMsdn(std::string msdn) { msdn_ = std::move(msdn); }
    const std::shared_ptr<UIButton>& transmissionBtn() const { return transmissionBtn_; }
    void setTransmissionBtn(std::shared_ptr<UIButton> button) { transmissionBtn_ = std::move(button); }
    const std::shared_ptr<UIButton>& transmissionCompleteBtn() const { return transmissionCompleteBtn_; }
    void setTransmissionCompleteBtn(std::shared_ptr<UIButton> button) { transmissionCompleteBtn_ = std::move(button); }

    // What tests and the screens program look at.
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<UIButton>& navigationRightBtn() const { return g_navigationRightBtn_; }
    const std::shared_ptr<AutomaticBackupTaskView>& automaticBackupTaskView() const { return automaticBackupTaskView_; }
    const std::shared_ptr<UIImageView>& taskPictureImage() const { return taskPictureImage_; }
    const std::shared_ptr<UIImageView>& noTaskPictureImage() const { return noTaskPictureImage_; }
    const std::shared_ptr<ProgressHUD>& stateChangeHud() const { return stateChangeHud_; }
    const std::vector<TransferRow>& upDownloadTaskArray() const { return upDownloadTaskArray_; }
    const std::vector<TransferRow>& upDownloadFinishedTaskInfos() const { return upDownloadFinishedTaskInfos_; }
    bool buttonState() const { return buttonState_; }
    std::int32_t selectedIndex() const { return selectedIndex_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Rows and state.
    void updateUpDownloadArray(bool sort);
    void upDownloadArrayMerger(const Downloader::Tasks& downloads, const Uploader::Tasks& uploads, bool sort);
    void upDownloadFinishedTaskInfosArrayMerger(const Downloader::FinishedTasks& downloads,
                                                const Uploader::FinishedTasks& uploads);
    void displayInterfaceStateControl();
    void taskQueueState();
    std::int32_t subscriptConversion(int index, const std::string& taskType) const;
    std::int32_t backupTaskSubscriptConversion(int index, const std::string& taskType) const;
    static std::string rateConversion(float bytesPerSecond);
    void cancel();

    // Tabs and records.
    void transmissionBtnEvents();
    void transmissionCompleteBtnEvents();
    void upDownloadrecordEmpty();
    void buttonPress(const UIButton& button);
    void clearUpDownloadRecords(int which);
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

    // Notifications.
    void interfaceBackground(const Notification& note);
    void downloadProgress(const Notification& note);
    void uploadProgress(const Notification& note);
    // Only the cell on screen changes: a progress notice reloads no row.
    void showProgressInRow(int row, float progress, const std::string& speed, const std::string& sizes);
    void downloadTaskStatusChange(const Notification& note);
    void uploadTaskStatusChange(const Notification& note);
    void notificationFinishOffLineTask(const Notification& note);

    // Commands.
    void suspendUpDownloadTask();
    void resetDownloadTaskStatus(int row);
    void resetUploadTaskStatus(int row);
    void downloadDeleteBtnPressed(const UIControl& button);
    void uploadDeleteBtnPressed(const UIControl& button);
    void downloadResumeBtnPressed(const UIControl& button);
    void uploadResumeBtnPressed(const UIControl& button);
    void showHudLoad(const std::string& text);
    void hideHudLoad();
    void setButAble();
    static int correctionOfQueryResults(const Uploader::Tasks* tasks);

    // Table.
    int numberOfSectionsInTableView(UITableView& tableView) override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void tableViewCommitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                     const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    UpDownloaderViewController();

    Uploader& uploader_;
    Downloader& downloader_;
    AppContextManagement* app_ = nullptr;
    std::string msdn_;
    std::shared_ptr<AutomaticBackupTaskView> automaticBackupTaskView_;
    std::shared_ptr<UITableView> tableView_;
    bool buttonState_ = true;
    std::vector<TransferRow> upDownloadTaskArray_;
    std::vector<TransferRow> upDownloadFinishedTaskInfos_;
    std::vector<TransferRow> uploadBackupTaskArray_;
    std::int32_t selectedIndex_ = 0;
    std::shared_ptr<UIButton> transmissionBtn_;
    std::shared_ptr<UIButton> transmissionCompleteBtn_;
    std::shared_ptr<ProgressHUD> stateChangeHud_;
    std::shared_ptr<UIButton> g_navigationRightBtn_;
    std::shared_ptr<UIImageView> taskPictureImage_;
    std::shared_ptr<UIImageView> noTaskPictureImage_;

    std::weak_ptr<UpDownloaderViewController> weakSelf();
    void buildViews();
    void buildTabButtons();
    void buildRightButton();
    void observeNotifications();
    void observeOfflineRegistration();
    void blockUntilOfflineRegistered();
    void showTabLook(bool inProgress);
    void setRightButton(const std::string& title, std::optional<bool> enabled = std::nullopt);
    void setRightButtonAction(bool pauseOrResume);
    void showListPictures(bool withRows);
    void reloadRow(int row);
    void stopBackupWhenCountsDiffer();
    void resumeEveryUpload(const Uploader::Tasks& uploads, int userUploads);
    void resumeFirstPausedDownload(const Downloader::Tasks& downloads);
    void afterDelete();
    bool hasActiveUserTask() const;

    void configureDownloadCell(UpDownloaderTableCell& cell, const DownloadTask& task);
    void configureUploadCell(UpDownloaderTableCell& cell, const UploadTask& task);
    std::shared_ptr<UITableViewCell> inProgressCell(UITableView& tableView, const TransferRow& row);
    std::shared_ptr<UITableViewCell> finishedCell(UITableView& tableView, const TransferRow& row);
};

}  // namespace velora::app
