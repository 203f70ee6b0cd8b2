#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/UIView.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/UploadTask.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/Namespace.h"

namespace velora::app {

class UpDownloaderTableCell;

// The automatic backup's row under the transfer manager's list: one row
// titled "自动备份 ( done/total )" with the photo being backed up, its bar
// and its bytes, while the session counts a backup run. With the backup on
// and an upload queue holding no task, each reading of the backup
// information posts "UploadBackupTaskCountNotification" for the screens
// that show the queue's emptiness.
//
// Make it with create(). Main thread only.
class AutomaticBackupTaskView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "uploadBackupCell";
    static constexpr CGFloat kHeaderHeight = 21;

    static std::shared_ptr<AutomaticBackupTaskView> create(CGRect frame);
    ~AutomaticBackupTaskView() override;

    void getAutomaticBackupTaskInformation();
    void backupTaskStatusChange(const Notification& note);
    void uploadProgress(const Notification& note);
    static std::string rateConversion(float bytesPerSecond);
    // "自动备份 ( %d/%d )" of the session's counts.
    static std::string title();
    void setUpDownloaderTaskBadge() {}

    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<UploadTask>>& uploadBackupTaskArray() const { return uploadBackupTaskArray_; }

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForHeaderInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    explicit AutomaticBackupTaskView(CGRect frame);

    Uploader& uploader_;
    AppContextManagement& app_;
    std::shared_ptr<UITableView> tableView_;
    std::vector<std::shared_ptr<UploadTask>> uploadBackupTaskArray_;

    void showTask(UpDownloaderTableCell& cell, const UploadTask& task);
    void showNoTask(UpDownloaderTableCell& cell);
};

}  // namespace velora::app
