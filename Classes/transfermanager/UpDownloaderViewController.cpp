/*
 * Drives the transfer screen: two tabs, transfers in progress and finished records, over one
 * table. The uploader and downloader hold the tasks; the screen keeps light rows, a kind plus a
 * position in one of their lists, and looks the task up when a cell is drawn or tapped. Queue
 * changes arrive as notifications: a status change lays the rows out again and then reloads the
 * table, while progress touches a single cell. Rows come first and the reload second, because
 * cells are found through the rows. Laying out the rows in progress also sets the top button and
 * starts or stops the backup.
 */
#include "Classes/transfermanager/UpDownloaderViewController.h"

#include <algorithm>
#include <numeric>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/transfermanager/TransferCellLook.h"
#include "Classes/session/transfers/TransferStateRestore.h"
#include "Classes/transfermanager/TransferTexts.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/transfermanager/UpDownloadFinishedTableCell.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/transfermanager/UpDownloaderTableCell.h"

namespace velora::app {

namespace {

// The table begins right under the tab buttons, which are 31 points high. The shorter height
// leaves room for the backup strip: 31 + 350 ends at 381, and the strip sits at y 380.
constexpr CGFloat kTableTop = 31;
constexpr CGFloat kTableHeightWithBackup = 350;
constexpr CGFloat kTableHeight = 410;
// Both are in seconds. After pausing or resuming all, the HUD stays for 1.5 s and touches come
// back 0.3 s after that, so the navigation view is blocked for about 1.8 s.
constexpr double kHideAfterCommand = 1.5;
constexpr double kTouchesBackAfterHide = 0.3;

UIColor failedRed() { return UIColor::colorWithRed(1, 10 / 255.0, 10 / 255.0, 1); }
UIColor progressGreen() { return UIColor::colorWithRed(77 / 255.0, 185 / 255.0, 57 / 255.0, 1); }
UIColor platformBlue() { return UIColor::colorWithRed(0, 0, 1, 1); }

// Offline tasks are left out, so an offline upload that has not started does not count as active
// in hasActiveUserTask().
bool isWaitingUpload(const UploadTask& task) { return !task.isStarted() && !task.isOfflineTask(); }

// Compares addresses, so the bare sender pointer of a notification is enough to find a task. A
// result of -1 means the list does not hold it; subscriptConversion() then finds no row either, as
// subscripts start at 0.
int indexOf(const auto& list, const void* task) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == task) return static_cast<int>(i);
    }
    return -1;
}

// The finished rows newest first: the exchange sort of the rows, with each
// time read once. A time that is empty or cannot be read never moves a row.
// The sort exchanges positions, not rows, and moves each row once at the end.
void sortNewestFirst(std::vector<TransferRow>& rows) {
    const DateFormatter reader(Downloader::kCompletionTimePattern);
    std::vector<std::optional<double>> times;
    times.reserve(rows.size());
    for (const auto& row : rows) {
        const auto date = row.completionTime.empty() ? std::nullopt : reader.dateFromString(row.completionTime);
        // An unreadable time is stored as an empty optional and not dropped, because times[i] has
        // to stay the time of the row at position i.
        times.push_back(date ? std::optional<double>(date->secondsSince1970) : std::nullopt);
    }
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Times 10, 30, 20 with order 0, 1, 2: 30 is later than 10, giving 30, 10, 20 and order 1, 0,
    // 2; then 20 is later than 10, giving 30, 20, 10 and order 1, 2, 0. The test is strict, so two
    // equal times are not exchanged with each other.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (times[i] && times[j] && *times[j] > *times[i]) {
                std::swap(order[i], order[j]);
                std::swap(times[i], times[j]);
            }
        }
    }
    std::vector<TransferRow> sorted;
    sorted.reserve(rows.size());
    // order[k] is the old position of the row that ends up at k. It holds each position once, so
    // no row is moved from twice.
    for (const std::size_t from : order) sorted.push_back(std::move(rows[from]));
    rows = std::move(sorted);
}

}  // namespace

// Returns the controller already owned by a shared_ptr, which weakSelf() depends on:
// shared_from_this() has nothing to share before that. For the same reason the views and targets
// are set up in viewDidLoad() and not in the constructor.
std::shared_ptr<UpDownloaderViewController> UpDownloaderViewController::create() {
    return std::shared_ptr<UpDownloaderViewController>(new UpDownloaderViewController());
}

// The user ID is read once, here, and is an empty string when there is none. The upload commands
// below pass this stored value on, so they do not follow a later change of user.
UpDownloaderViewController::UpDownloaderViewController()
    : UIViewController(std::optional<std::string>()),
      uploader_(Uploader::sharedUploaderWithTarget(this)),
      downloader_(Downloader::sharedDownloaderWithTarget(nullptr)),
      msdn_(AppContextManagement::shareAppContextManagement().userID().value_or("")) {}

// The observers capture a bare this and must be gone before the object is. The top button lies on
// the navigation controller's view, not on this screen's, so it would stay visible if it were not
// taken off here.
UpDownloaderViewController::~UpDownloaderViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (stateChangeHud_) stateChangeHud_->removeFromSuperview();
    if (g_navigationRightBtn_) g_navigationRightBtn_->removeFromSuperview();
}

// Gives targets and delayed blocks a reference that does not keep the screen alive. Do not call it
// from the constructor or destructor, where no shared_ptr owns the object.
std::weak_ptr<UpDownloaderViewController> UpDownloaderViewController::weakSelf() {
    return std::static_pointer_cast<UpDownloaderViewController>(shared_from_this());
}

// Life cycle

void UpDownloaderViewController::viewDidLoad() {
    app_ = &AppContextManagement::shareAppContextManagement();
    upDownloadTaskArray_.clear();
    upDownloadFinishedTaskInfos_.clear();
    uploadBackupTaskArray_.clear();
    setTitle(kTitle);
    selectedIndex_ = 0;
    buildViews();
    // True means the top button offers to pause everything, false that it offers to resume. It
    // starts out matching the title and action that buildRightButton() gives the button.
    buttonState_ = true;
    buildRightButton();
    stateChangeHud_ = std::make_shared<ProgressHUD>(CGRect{{0, 0}, {320, 480}});
    stateChangeHud_->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(stateChangeHud_);
    buildTabButtons();
    // Comes after the HUD, the table and the pictures are built, because the handlers use them
    // without checking for null.
    observeNotifications();
    setContentSizeForViewInPopover(kPopoverSize);
    automaticBackupTaskView_ = AutomaticBackupTaskView::create({{0, 380}, {320, 45}});
    automaticBackupTaskView_->setBackgroundColor(UIColor::clearColor());
    automaticBackupTaskView_->getAutomaticBackupTaskInformation();
    // Stays hidden until updateUpDownloadArray() decides by tab and backup setting.
    automaticBackupTaskView_->setHidden(true);
    view()->addSubview(automaticBackupTaskView_);
}

void UpDownloaderViewController::viewWillAppear(bool animated) {
    // The rows are laid out first, so the reload asks for cells that match the queues as they are
    // now.
    displayInterfaceStateControl();
    tableView_->reloadData();
    UIViewController::viewWillAppear(animated);
}

void UpDownloaderViewController::buildViews() {
    view()->setBackgroundColor(UIColor::clearColor());
    const CGFloat height = BackupSettings::isOnAsBoolean() ? kTableHeightWithBackup : kTableHeight;
    tableView_ = std::make_shared<UITableView>(CGRect{{0, kTableTop}, {320, height}}, UITableViewStyle::Plain);
    tableView_->setDataSource(std::static_pointer_cast<UITableViewDataSource>(weakSelf().lock()));
    tableView_->setDelegate(std::static_pointer_cast<UITableViewDelegate>(weakSelf().lock()));
    tableView_->setBackgroundColor(UIColor::clearColor());
    tableView_->setScrollEnabled(true);
    tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);

    const CGRect whole{{0, 0}, {320, view()->bounds().size.height}};
    taskPictureImage_ = std::make_shared<UIImageView>(whole);
    // The pictures stay as high as the view wherever it shows (a popover
    // makes it shorter than when it loads).
    taskPictureImage_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    taskPictureImage_->setBackgroundColor(
        UIColor::colorWithPatternImage(UIImage::imageNamed("TransmissionManagementBGPicture.png")));
    taskPictureImage_->setHidden(true);
    noTaskPictureImage_ = std::make_shared<UIImageView>(whole);
    noTaskPictureImage_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    noTaskPictureImage_->setBackgroundColor(
        UIColor::colorWithPatternImage(UIImage::imageNamed("UpDownloaderViewController_ZhengZaiChuanShu.png")));
    // The pictures go in before the table and so lie behind it; the table's clear background lets
    // the visible one show through.
    view()->addSubview(noTaskPictureImage_);
    view()->addSubview(taskPictureImage_);
    view()->addSubview(tableView_);
}

void UpDownloaderViewController::buildTabButtons() {
    // Builds one tab button and binds it to a member function. The target is a weak pointer and
    // the handler holds a bare this, so the button, which the view keeps, does not keep the
    // controller alive in turn.
    const auto make = [this](CGRect frame, const char* title, void (UpDownloaderViewController::*action)()) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(frame);
        button->setTitle(std::string(title));
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        button->setAdjustsImageWhenHighlighted(false);
        button->addTarget(weakSelf(), [this, action](UIControl&) { (this->*action)(); });
        view()->addSubview(button);
        return button;
    };
    transmissionBtn_ = make({{0, 0}, {160, 31}}, kInProgressTab, &UpDownloaderViewController::transmissionBtnEvents);
    transmissionCompleteBtn_ =
        make({{160, 0}, {160, 31}}, kFinishedTab, &UpDownloaderViewController::transmissionCompleteBtnEvents);
    // Needs both buttons, so it runs after the two calls above.
    showTabLook(true);
}

// Without a navigation controller the button is not created and stays null, which is why the uses
// elsewhere test it first.
void UpDownloaderViewController::buildRightButton() {
    const auto navigation = navigationController();
    if (!navigation) return;
    g_navigationRightBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
    g_navigationRightBtn_->setBackgroundImage(UIImage::imageNamed("butDown"));
    // Upright in the middle of the 44-point bar: at y 0 it sat on the bar's
    // top edge.
    g_navigationRightBtn_->setFrame({{247, 7}, {70, 30}});
    g_navigationRightBtn_->setTitle(std::string(kPauseAll));
    g_navigationRightBtn_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    setRightButtonAction(true);
    navigation->view()->addSubview(g_navigationRightBtn_);
}

// The handlers hold a bare this; the destructor ends these registrations.
void UpDownloaderViewController::observeNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, Downloader::kDownloadProgressNotification, nullptr,
                       [this](const Notification& note) { downloadProgress(note); });
    center.addObserver(this, Uploader::kUploadProgressNotification, nullptr,
                       [this](const Notification& note) { uploadProgress(note); });
    center.addObserver(this, Downloader::kDownloadTaskStatusChangeNotification, nullptr,
                       [this](const Notification& note) { downloadTaskStatusChange(note); });
    center.addObserver(this, Uploader::kUploadTaskStatusChangeNotification, nullptr,
                       [this](const Notification& note) { uploadTaskStatusChange(note); });
    center.addObserver(this, BackupSettings::kUploadBackupTaskCountNotification, nullptr,
                       [this](const Notification& note) { interfaceBackground(note); });
}

void UpDownloaderViewController::showTabLook(bool inProgress) {
    const UIColor grey = TransferCellLook::grey();
    transmissionBtn_->setTitleColor(inProgress ? UIColor::blackColor() : grey);
    transmissionBtn_->setBackgroundImage(
        UIImage::imageNamed(inProgress ? "transmissionBtn_01" : "transmissionBtn_02"));
    transmissionCompleteBtn_->setTitleColor(inProgress ? grey : UIColor::blackColor());
    transmissionCompleteBtn_->setBackgroundImage(
        UIImage::imageNamed(inProgress ? "transmissionCompleteBtn_02" : "transmissionCompleteBtn_01"));
}

// Leaving out enabled changes the title alone and keeps the button usable or not, as it was.
void UpDownloaderViewController::setRightButton(const std::string& title, std::optional<bool> enabled) {
    if (!g_navigationRightBtn_) return;
    g_navigationRightBtn_->setTitle(title);
    if (enabled) g_navigationRightBtn_->setEnabled(*enabled);
}

// True binds the button to pausing and resuming, false to clearing the finished records. The old
// target is removed first; otherwise one tap after a change of tab would run both actions.
void UpDownloaderViewController::setRightButtonAction(bool pauseOrResume) {
    if (!g_navigationRightBtn_) return;
    g_navigationRightBtn_->removeTarget(this, UIControlEventTouchUpInside);
    if (pauseOrResume) {
        g_navigationRightBtn_->addTarget(weakSelf(), [this](UIControl&) { suspendUpDownloadTask(); });
    } else {
        g_navigationRightBtn_->addTarget(weakSelf(), [this](UIControl&) { upDownloadrecordEmpty(); });
    }
}

// Rows

void UpDownloaderViewController::updateUpDownloadArray(bool) {
    if (selectedIndex_ == 1) {
        automaticBackupTaskView_->setHidden(true);
        const std::size_t records = downloader_.finishedTaskInfos().size() + uploader_.finishedTaskInfos().size();
        // Lays the finished rows out again only when their number differs from the number of
        // records. Backup uploads count as records but get no row: with 3 downloads and 2 uploads,
        // one of them a backup, there are 4 rows for 5 records, so the rows are rebuilt on each
        // call.
        if (upDownloadFinishedTaskInfos_.size() != records) {
            upDownloadFinishedTaskInfosArrayMerger(downloader_.finishedTaskInfos(), uploader_.finishedTaskInfos());
        }
        return;
    }
    automaticBackupTaskView_->setHidden(!BackupSettings::isOnAsBoolean());
    // The rows in progress are rebuilt on each call, because a task can change its group while the
    // number of tasks stays the same. This also runs taskQueueState() and so may start or stop the
    // backup.
    upDownloadArrayMerger(downloader_.downloadTaskInfos(), uploader_.uploadTasks(), true);
}

// Sorts the tasks into groups by state and joins the groups in enum order, keeping queue order
// within a group. With downloads (paused, running) and one waiting upload the rows are download 1,
// upload 0, download 0. The row keeps the position in the queue, not in the table, so it is valid
// only until that queue changes.
void UpDownloaderViewController::upDownloadArrayMerger(const Downloader::Tasks& downloads,
                                                       const Uploader::Tasks& uploads, bool) {
    upDownloadTaskArray_.clear();
    if (!downloads.empty() || !uploads.empty()) {
        // The order of these names is the order of the rows on screen. Groups comes last and
        // serves as the array size, so a new group has to go before it.
        enum Group { RunningDown, RunningUp, WaitingDown, WaitingUp, PausedDown, PausedUp, OfflineUp, FailedDown, FailedUp, Groups };
        std::vector<TransferRow> groups[Groups];
        for (std::size_t i = 0; i < downloads.size(); ++i) {
            const DownloadTask& task = *downloads[i];
            // The tests run in this order because the flags can be set together: a task that has
            // not started counts as waiting even if it is also marked paused or failed.
            // configureDownloadCell() tests in the same order, which keeps a row's look in line
            // with its group.
            const Group group = !task.isStarted() ? WaitingDown
                                : task.isFailed() ? FailedDown
                                : task.isPaused() ? PausedDown
                                                  : RunningDown;
            groups[group].push_back({TransferRow::kDownloadTask, static_cast<int>(i), {}});
        }
        if (!uploads.empty()) uploadBackupTaskArray_.clear();
        for (std::size_t i = 0; i < uploads.size(); ++i) {
            const UploadTask& task = *uploads[i];
            if (task.isBackUpTask()) {
                // A backup upload gets no row of its own on the screen, but i still counts it, so
                // the subscripts of the uploads after it remain true queue positions.
                uploadBackupTaskArray_.push_back({TransferRow::kUploadTask, static_cast<int>(i), {}});
                continue;
            }
            const Group group = !task.isStarted() ? (task.isOfflineTask() ? OfflineUp : WaitingUp)
                                : task.isFailed() ? FailedUp
                                : task.isPaused() ? PausedUp
                                                  : RunningUp;
            groups[group].push_back({TransferRow::kUploadTask, static_cast<int>(i), {}});
        }
        for (auto& group : groups) {
            upDownloadTaskArray_.insert(upDownloadTaskArray_.end(), group.begin(), group.end());
        }
    }
    // Runs for empty queues too, since that is the case in which the button is disabled and the
    // backup may go on.
    taskQueueState();
}

// Makes rows for all finished downloads and for the finished uploads that are not backups. The
// completion time is copied into the row for sorting; the rest is read from the record when the
// cell is drawn.
void UpDownloaderViewController::upDownloadFinishedTaskInfosArrayMerger(const Downloader::FinishedTasks& downloads,
                                                                        const Uploader::FinishedTasks& uploads) {
    upDownloadFinishedTaskInfos_.clear();
    if (downloads.empty() && uploads.empty()) return;
    for (std::size_t i = 0; i < downloads.size(); ++i) {
        upDownloadFinishedTaskInfos_.push_back(
            {TransferRow::kDownloadFinishedTask, static_cast<int>(i), downloads[i]->completionTime()});
    }
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        if (uploads[i]->isBackUpTask()) continue;
        upDownloadFinishedTaskInfos_.push_back(
            {TransferRow::kUploadFinishedTask, static_cast<int>(i), uploads[i]->completionTime()});
    }
    // Sorting is needed only to mix the two lists. When one of them is empty the rows keep the
    // order in which the queue gave them.
    if (!downloads.empty() && !uploads.empty()) sortNewestFirst(upDownloadFinishedTaskInfos_);
}

// Brings rows, top button, scrolling and background picture into line with the queues for the tab
// that is open. It does not reload the table, so callers do that afterwards.
void UpDownloaderViewController::displayInterfaceStateControl() {
    updateUpDownloadArray(true);
    const bool withRows = selectedIndex_ == 1 ? !upDownloadFinishedTaskInfos_.empty() : !upDownloadTaskArray_.empty();
    // The finished tab is settled here with or without rows; only an empty tab in progress goes
    // on, because there the automatic backup also has a say in the picture.
    if (withRows || selectedIndex_ == 1) {
        if (g_navigationRightBtn_) g_navigationRightBtn_->setEnabled(withRows);
        tableView_->setScrollEnabled(withRows);
        showListPictures(withRows);
        return;
    }
    buttonState_ = true;
    // Replaces the title that taskQueueState() has just set while the rows were laid out, so this
    // call has to come after it.
    setRightButton(kNothingToPause, false);
    tableView_->setScrollEnabled(false);
    if (!BackupSettings::isOnAsBoolean()) {
        showListPictures(false);
    } else if (app_->backupTotalNum() != 0 || app_->backupingNum() != 0) {
        showListPictures(true);
    }
}

// Exactly one of the two pictures is visible after this call.
void UpDownloaderViewController::showListPictures(bool withRows) {
    taskPictureImage_->setHidden(!withRows);
    noTaskPictureImage_->setHidden(withRows);
}

// Decides between pausing and resuming all: true as soon as one user transfer is running or
// waiting to start. Paused or failed downloads alone give false, and backup uploads are not looked
// at.
bool UpDownloaderViewController::hasActiveUserTask() const {
    const auto& downloads = downloader_.downloadTaskInfos();
    const auto& uploads = uploader_.uploadTasks();
    return std::any_of(downloads.begin(), downloads.end(),
                       [](const auto& task) { return !task->isStarted() || task->isRunning(); }) ||
           std::any_of(uploads.begin(), uploads.end(), [](const auto& task) {
               return !task->isBackUpTask() && (isWaitingUpload(*task) || task->isRunning());
           });
}

// Sets the top button from the state of the queues and lets the automatic backup run only while no
// user transfer is active. Three cases follow: nothing queued, something active, and tasks that
// are all at rest.
void UpDownloaderViewController::taskQueueState() {
    const int userUploads = correctionOfQueryResults(&uploader_.uploadTasks());
    if (userUploads == 0 && downloader_.downloadTaskInfos().empty()) {
        buttonState_ = true;
        Common::sharedManager().startBackupTask();
        setRightButton(kPauseAll, false);
        return;
    }
    if (hasActiveUserTask()) {
        buttonState_ = true;
        setRightButton(kPauseAll);
        app_->setIsBackupWorkingFlag(false);
        // User transfers go before the backup, so it is stopped as soon as one of them runs or
        // waits.
        Common::sharedManager().stopBackupTask();
        return;
    }
    // Tasks exist but none is active, so the button offers to resume them, and the backup may use
    // the time.
    buttonState_ = false;
    setRightButton(kResumeAll);
    Common::sharedManager().startBackupTask();
}

// Turns a queue position into a table row, or -1 if there is none. The type is compared as well
// because both queues count from 0: download 0 and upload 0 are different rows.
std::int32_t UpDownloaderViewController::subscriptConversion(int index, const std::string& taskType) const {
    for (std::size_t row = 0; row < upDownloadTaskArray_.size(); ++row) {
        const auto& entry = upDownloadTaskArray_[row];
        if (entry.taskType == taskType && entry.taskSubscript == index) return static_cast<std::int32_t>(row);
    }
    return -1;
}

// The same search over the backup uploads, which are kept apart from the visible rows; the result
// is a position in that list and not a table row.
std::int32_t UpDownloaderViewController::backupTaskSubscriptConversion(int index, const std::string& taskType) const {
    for (std::size_t row = 0; row < uploadBackupTaskArray_.size(); ++row) {
        const auto& entry = uploadBackupTaskArray_[row];
        if (entry.taskType == taskType && entry.taskSubscript == index) return static_cast<std::int32_t>(row);
    }
    return -1;
}

std::string UpDownloaderViewController::rateConversion(float bytesPerSecond) { return TransferTexts::rate(bytesPerSecond); }

void UpDownloaderViewController::cancel() {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Tabs and records

void UpDownloaderViewController::transmissionBtnEvents() {
    if (selectedIndex_ == 0) return;
    const std::size_t tasks = uploader_.uploadTasks().size() + downloader_.downloadTaskInfos().size();
    if (tasks == 0) buttonState_ = true;
    // Has to change before displayInterfaceStateControl() and the reload, since both the layout of
    // the rows and the row counts of the sections go by it.
    selectedIndex_ = 0;
    setRightButtonAction(true);
    // buttonState_ outlives a visit to the finished tab, so the title can be put back from it;
    // laying out the rows below then corrects it if the queues have changed meanwhile.
    setRightButton(buttonState_ ? kPauseAll : kResumeAll);
    // The table is shortened only if the backup is on and has files to report; otherwise it takes
    // the full height.
    const bool backupShown =
        BackupSettings::isOnAsBoolean() && (app_->backupTotalNum() >= 1 || app_->backupingNum() >= 1);
    tableView_->setFrame({{0, kTableTop}, {320, backupShown ? kTableHeightWithBackup : kTableHeight}});
    showTabLook(true);
    if (tasks == 0 && g_navigationRightBtn_) g_navigationRightBtn_->setEnabled(false);
    noTaskPictureImage_->setBackgroundColor(
        UIColor::colorWithPatternImage(UIImage::imageNamed("UpDownloaderViewController_ZhengZaiChuanShu.png")));
    displayInterfaceStateControl();
    tableView_->reloadData();
}

void UpDownloaderViewController::transmissionCompleteBtnEvents() {
    if (selectedIndex_ == 1) return;
    selectedIndex_ = 1;
    // On this tab the button clears records. buttonState_ is left alone so that the other tab can
    // restore its title.
    setRightButtonAction(false);
    setRightButton(kClearAll);
    // The backup strip is hidden on this tab, so the table can use the full height.
    tableView_->setFrame({{0, kTableTop}, {320, kTableHeight}});
    showTabLook(false);
    if (downloader_.finishedTaskInfos().empty() && uploader_.finishedTaskInfos().empty() && g_navigationRightBtn_) {
        g_navigationRightBtn_->setEnabled(false);
    }
    noTaskPictureImage_->setBackgroundColor(
        UIColor::colorWithPatternImage(UIImage::imageNamed("UpDownloaderViewController_ChuanShuWanCheng.png")));
    displayInterfaceStateControl();
    tableView_->reloadData();
}

void UpDownloaderViewController::upDownloadrecordEmpty() {
    // With no records there is nothing to confirm. The clearing itself happens in
    // alertViewClickedButtonAtIndex(), which knows the question by its tag.
    if (downloader_.finishedTaskInfos().empty() && uploader_.finishedTaskInfos().empty()) return;
    auto alert = std::make_shared<UIAlertView>("提示", "清除所有传输完成历史记录？", weakSelf(), std::string("取消"),
                                               std::vector<std::string>{"确定"});
    alert->setTag(kClearAllAlertTag);
    alert->show();
}

// The tags start at 103: 103 becomes 0 for the downloads and 104 becomes 1 for the uploads.
void UpDownloaderViewController::buttonPress(const UIButton& button) { clearUpDownloadRecords(button.tag() - 103); }

void UpDownloaderViewController::clearUpDownloadRecords(int which) {
    const bool downloads = which == 0;
    // 0 means downloads and 1 uploads. Another number, such as 2, fails the test for 1 and returns
    // without a question, as does an empty list.
    if (downloads ? downloader_.finishedTaskInfos().empty() : which != 1 || uploader_.finishedTaskInfos().empty()) return;
    auto alert = std::make_shared<UIAlertView>("提示", downloads ? "清除所有下载历史记录？" : "清除所有上传历史记录？",
                                               weakSelf(), std::string("取消"), std::vector<std::string>{"确定"});
    alert->setTag(downloads ? kClearDownloadsAlertTag : kClearUploadsAlertTag);
    alert->show();
}

// Button 0 is the cancel button, so only index 1, the confirmation, deletes something. The three
// questions share this handler and are told apart by tag; an unknown tag changes nothing and skips
// the refresh.
void UpDownloaderViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    if (buttonIndex != 1) return;
    switch (alertView.tag()) {
    case kClearAllAlertTag:
        downloader_.clearDownloadRecord();
        uploader_.clearUploadRecord();
        upDownloadFinishedTaskInfos_.clear();
        break;
    case kClearDownloadsAlertTag:
        downloader_.clearDownloadRecord();
        break;
    case kClearUploadsAlertTag:
        uploader_.clearUploadRecord();
        break;
    default:
        return;
    }
    displayInterfaceStateControl();
    tableView_->reloadData();
}

// Notifications

void UpDownloaderViewController::interfaceBackground(const Notification&) {
    // Acts only on the tab in progress and only when both queues are empty; in other cases the
    // picture belongs to displayInterfaceStateControl().
    if (selectedIndex_ != 0 || downloader_.taskCount() != 0 || uploader_.taskCount() != 0) return;
    taskPictureImage_->setHidden(true);
    noTaskPictureImage_->setHidden(false);
}

// Updates one cell in place instead of reloading the table, as progress can arrive often. The
// sender is looked up in the queue and then among the rows; if either search fails the row is -1
// and nothing is drawn.
void UpDownloaderViewController::downloadProgress(const Notification& note) {
    const auto* task = static_cast<const DownloadTask*>(note.sender);
    if (!task) return;
    const int row = subscriptConversion(indexOf(downloader_.downloadTaskInfos(), task), TransferRow::kDownloadTask);
    showProgressInRow(row, task->progressed(), rateConversion(downloader_.downLoadSpeed()),
                      TransferTexts::doneOfTotal(task->contentSize(), task->progressed()));
}

void UpDownloaderViewController::uploadProgress(const Notification& note) {
    const auto* task = static_cast<const UploadTask*>(note.sender);
    // Backup uploads have no row, so their progress is dropped before the search.
    if (!task || task->isBackUpTask()) return;
    const int row = subscriptConversion(indexOf(uploader_.uploadTasks(), task), TransferRow::kUploadTask);
    // The bar takes showProgressed(), while the size text is worked out from progressed(); the two
    // are separate values of the task.
    showProgressInRow(row, task->showProgressed(), rateConversion(uploader_.uploadingSpeed()),
                      TransferTexts::doneOfTotal(task->fileSize(), task->progressed()));
}

// Rows in progress are section 0. There may be no cell for the row, for example when it is
// scrolled out of view; the values are then skipped, and the cell is filled from the task when it
// is drawn.
void UpDownloaderViewController::showProgressInRow(int row, float progress, const std::string& speed,
                                                   const std::string& sizes) {
    if (row < 0) return;
    auto cell = std::dynamic_pointer_cast<UpDownloaderTableCell>(tableView_->cellForRowAtIndexPath({row, 0}));
    if (!cell) return;
    cell->setProgress(progress);
    cell->setReceivedSize(speed);
    cell->setTotalSize(sizes);
}

void UpDownloaderViewController::downloadTaskStatusChange(const Notification&) {
    // A change of state can move a row to another group, so the rows are laid out again and the
    // whole table is reloaded, not just one row.
    stateChangeHud_->hide(true);
    displayInterfaceStateControl();
    tableView_->reloadData();
}

void UpDownloaderViewController::uploadTaskStatusChange(const Notification& note) { downloadTaskStatusChange(note); }

void UpDownloaderViewController::notificationFinishOffLineTask(const Notification&) {
    // Undoes blockUntilOfflineRegistered(), which turned both of these off.
    view()->setUserInteractionEnabled(true);
    if (g_navigationRightBtn_) g_navigationRightBtn_->setEnabled(true);
}

// Table

int UpDownloaderViewController::numberOfSectionsInTableView(UITableView&) { return 2; }

int UpDownloaderViewController::tableViewNumberOfRowsInSection(UITableView&, int section) {
    // Section 0 holds the transfers in progress and section 1 the finished ones. The section of
    // the tab that is not open reports 0 rows, so the section number alone tells the other table
    // methods which list to use.
    if (section == 0) return selectedIndex_ == 0 ? static_cast<int>(upDownloadTaskArray_.size()) : 0;
    return selectedIndex_ == 1 ? static_cast<int>(upDownloadFinishedTaskInfos_.size()) : 0;
}

// Only finished records can be swiped away; a transfer in progress is removed with its delete
// button.
bool UpDownloaderViewController::tableViewCanEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return indexPath.section() == 1;
}

std::shared_ptr<UITableViewCell> UpDownloaderViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row());
    // at() throws on a row beyond the list, so the lists may not shrink without a reload after it.
    if (indexPath.section() == 0) return inProgressCell(tableView, upDownloadTaskArray_.at(row));
    return finishedCell(tableView, upDownloadFinishedTaskInfos_.at(row));
}

namespace {

// Takes a used cell if the table has one of the right class, otherwise makes a new one. A used
// cell still carries the texts and hidden flags of its last row, which the caller has to
// overwrite.
template <class Cell>
std::shared_ptr<Cell> reusedCell(UITableView& tableView, const char* identifier) {
    auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    return cell ? cell : std::make_shared<Cell>(UITableViewCellStyle::Default, identifier);
}

// The picture, or the icon of the file's kind where there is none (a
// photo that is no picture, a record without one): a row never goes blank.
UIImageRef orKindIcon(UIImageRef image, const std::string& fileName) {
    if (image) return image;
    // Only the part after the last dot counts: "a.tar.gz" gives "gz", and a name without a dot
    // gives an empty suffix.
    const auto dot = fileName.rfind('.');
    return Common::sharedManager().getLogoBySuffix(dot == std::string::npos ? "" : fileName.substr(dot + 1));
}

// The thumbnail of every kind of row: the movie picture, a cloud or local
// photo thumbnail, or the record's own picture.
template <class Record>
void showThumbnail(TransferTableCell& cell, const Record& record, const std::string& localName,
                   const std::string& imageUrl) {
    if (record.type() == TransferTypeVideo) {
        cell.setThumbImage(UIImage::imageNamed("mov"));
    } else if (record.type() == TransferTypePhoto) {
        // Upload rows pass an empty address, so their photos come from the local file; a download
        // with an address shows the cloud thumbnail.
        if (!imageUrl.empty()) {
            cell.setCloudThumbImage(imageUrl);
        } else {
            cell.setThumbImage(orKindIcon(Common::sharedManager().getLocalThumbImage(localName, 0), localName));
        }
    } else {
        cell.setThumbImage(orKindIcon(record.thumbImage(), localName));
    }
    cell.hiddenMoviePlayImage();
}

// Sets all five parts on each call, shown or hidden, because a reused cell would otherwise keep
// parts of its former state.
void showParts(UpDownloaderTableCell& cell, bool waiting, bool bar, bool speed, bool size, bool paused) {
    cell.waitingLabel()->setHidden(!waiting);
    cell.progressView()->setHidden(!bar);
    cell.receivedSizeLabel()->setHidden(!speed);
    cell.totalSizeLabel()->setHidden(!size);
    cell.pausedLabel()->setHidden(!paused);
}

// The failure text takes the place of the waiting text and everything else is hidden. The red
// colour stays on the label; inProgressCell() turns it back to grey before the cell is filled
// again.
void showFailed(UpDownloaderTableCell& cell, const std::string& text) {
    cell.waitingLabel()->setText(text);
    cell.waitingLabel()->setTextColor(failedRed());
    showParts(cell, true, false, false, false, false);
}

}  // namespace

std::shared_ptr<UITableViewCell> UpDownloaderViewController::inProgressCell(UITableView& tableView,
                                                                            const TransferRow& row) {
    const bool download = row.taskType == TransferRow::kDownloadTask;
    auto cell = reusedCell<UpDownloaderTableCell>(tableView, download ? "downloadCell" : "uploadCell");
    const auto index = static_cast<std::size_t>(row.taskSubscript);
    // A queue read again (at a sign-in or sign-out) tells no one: a row laid
    // out before it may name a task that is gone, and shows nothing until the
    // next reload.
    if (index >= (download ? downloader_.downloadTaskInfos().size() : uploader_.uploadTasks().size())) return cell;
    auto& deleteButton = *cell->deleteBtn();
    // The tag is the position in the queue, not the table row, and the delete handlers read it
    // that way.
    deleteButton.setTag(row.taskSubscript);
    // A reused cell still has the target of its last row. Without this step one tap would call the
    // delete handler more than once.
    deleteButton.removeTarget(this, UIControlEventTouchUpInside);
    cell->waitingLabel()->setTextColor(TransferCellLook::grey());
    cell->slashLabel()->setHidden(true);
    if (download) {
        const DownloadTask& task = *downloader_.downloadTaskInfos().at(index);
        deleteButton.addTarget(weakSelf(), [this](UIControl& sender) { downloadDeleteBtnPressed(sender); });
        configureDownloadCell(*cell, task);
    } else {
        const UploadTask& task = *uploader_.uploadTasks().at(index);
        deleteButton.addTarget(weakSelf(), [this](UIControl& sender) { uploadDeleteBtnPressed(sender); });
        configureUploadCell(*cell, task);
    }
    return cell;
}

// Shows one of four states, tested in the order used for grouping: waiting, failed, running,
// paused. Each branch picks the picture and sets the visible parts; the bar is filled only where
// it is shown.
void UpDownloaderViewController::configureDownloadCell(UpDownloaderTableCell& cell, const DownloadTask& task) {
    showThumbnail(cell, task, task.saveFileName(), task.imageUrl().value_or(""));
    cell.setName(task.saveFileName());
    cell.setProgressBarColor(platformBlue());
    const std::string size = TransferTexts::doneOfTotal(task.contentSize(), task.progressed());
    const char* picture;
    if (!task.isStarted()) {
        picture = "UPDOWNLOADER_DOWNLOAD_WAITING_INDICATE.png";
        cell.waitingLabel()->setText("等待下载中...");
        showParts(cell, true, false, false, false, false);
    } else if (task.isFailed()) {
        picture = "UPDOWNLOADER_DOWNLOAD_FAILED_INDICATE.png";
        showFailed(cell, TransferTexts::failure(task.failure(), "下载失败"));
    } else if (!task.isPaused()) {
        picture = "UPDOWNLOADER_DOWNLOAD_STARTING_INDICATE.png";
        showParts(cell, false, true, true, true, false);
        cell.setProgress(task.progressed());
        // A placeholder until the next progress notification brings the real speed; it also clears
        // the speed of the row that used this cell before.
        cell.setReceivedSize("0.0KB/S");
        cell.setTotalSize(size);
    } else {
        picture = "UPDOWNLOADER_DOWNLOAD_PAUSED_INDICATE.png";
        showParts(cell, false, true, false, true, true);
        cell.setProgress(task.progressed());
        cell.setTotalSize(size);
        cell.totalSizeLabel()->setTextAlignment(UITextAlignment::Left);
    }
    cell.setIndicateImage(UIImage::imageNamed(picture));
}

void UpDownloaderViewController::configureUploadCell(UpDownloaderTableCell& cell, const UploadTask& task) {
    showThumbnail(cell, task, task.fileName(), "");
    cell.setName(task.contentName());
    cell.setProgressBarColor(progressGreen());
    const std::string size = TransferTexts::doneOfTotal(task.fileSize(), task.progressed());
    // Used for an offline task both before it starts and when it is paused. It returns the picture
    // name, so that text, parts and picture are chosen in one place.
    const auto offline = [&cell] {
        cell.waitingLabel()->setText("离线上传任务");
        showParts(cell, true, false, false, false, true);
        return "UPDOWNLOADER_UPLOAD_PAUSED_INDICATE.png";
    };
    const auto running = [&cell, &task, &size] {
        showParts(cell, false, true, true, true, false);
        cell.setProgress(task.showProgressed());
        cell.setReceivedSize("0.0KB/S");
        cell.setTotalSize(size);
        return "UPDOWNLOADER_UPLOAD_STARTING_INDICATE.png";
    };
    const char* picture;
    if (!task.isStarted()) {
        if (task.isOfflineTask()) {
            picture = offline();
        } else if (task.isPaused()) {
            picture = "UPDOWNLOADER_UPLOAD_WAITING_INDICATE.png";
            cell.waitingLabel()->setText("等待上传中...");
            showParts(cell, true, false, false, false, false);
        } else {
            picture = running();
        }
    } else if (task.isFailed()) {
        picture = "UPDOWNLOADER_UPLOAD_FAILED_INDICATE.png";
        showFailed(cell, TransferTexts::failure(task.failure(), "上传失败"));
    } else if (task.isPaused()) {
        if (task.isOfflineTask()) {
            picture = offline();
        } else {
            picture = "UPDOWNLOADER_UPLOAD_PAUSED_INDICATE.png";
            showParts(cell, false, true, true, false, true);
            cell.setProgress(task.showProgressed());
        }
    } else {
        picture = running();
    }
    cell.setIndicateImage(UIImage::imageNamed(picture));
}

std::shared_ptr<UITableViewCell> UpDownloaderViewController::finishedCell(UITableView& tableView,
                                                                          const TransferRow& row) {
    // The row holds only a position in the list of its kind, so the type must be looked at first:
    // position 2 exists in both lists.
    const auto index = static_cast<std::size_t>(row.taskSubscript);
    if (row.taskType == TransferRow::kDownloadFinishedTask) {
        auto cell = reusedCell<UpDownloadFinishedTableCell>(tableView, "downloadFinishedCell");
        // As for the rows in progress: a record gone under the row shows nothing.
        if (index >= downloader_.finishedTaskInfos().size()) return cell;
        const DownloadFinishedTask& record = *downloader_.finishedTaskInfos().at(index);
        showThumbnail(*cell, record, record.saveFileName(), record.imageUrl().value_or(""));
        cell->setName(record.saveFileName());
        cell->setTaskRecord(record.status());
        return cell;
    }
    auto cell = reusedCell<UpDownloadFinishedTableCell>(tableView, "uploadFinishedCell");
    if (index >= uploader_.finishedTaskInfos().size()) return cell;
    const UploadFinishedTask& record = *uploader_.finishedTaskInfos().at(index);
    showThumbnail(*cell, record, record.saveFileName(), "");
    cell->setName(record.saveFileName());
    cell->setTaskRecord(record.status());
    return cell;
}

void UpDownloaderViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row());
    if (indexPath.section() == 1) {
        const TransferRow& entry = upDownloadFinishedTaskInfos_.at(row);
        const auto index = static_cast<std::size_t>(entry.taskSubscript);
        if (entry.taskType == TransferRow::kDownloadFinishedTask) {
            // The record goes out as a bare pointer in the sender's place; the receiver gets no
            // ownership of it.
            NotificationCenter::defaultCenter().post(kUpDownloaderDidSelectNotification,
                                                     downloader_.finishedTaskInfos().at(index).get());
        } else {
            // Despite its name this notification is posted for finished uploads; finished
            // downloads use the one above.
            NotificationCenter::defaultCenter().post(kUpDownloaderDidSelectDownNotification,
                                                     uploader_.finishedTaskInfos().at(index).get());
        }
    } else if (upDownloadTaskArray_.at(row).taskType == TransferRow::kDownloadTask) {
        // Passes the table row, not the queue position; the method translates it through
        // upDownloadTaskArray_ itself.
        resetDownloadTaskStatus(indexPath.row());
    } else {
        resetUploadTaskStatus(indexPath.row());
    }
    tableView.deselectRowAtIndexPath(indexPath, false);
}

void UpDownloaderViewController::tableViewCommitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                             const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyleDelete || indexPath.section() != 1) return;
    const TransferRow entry = upDownloadFinishedTaskInfos_.at(static_cast<std::size_t>(indexPath.row()));
    const auto index = static_cast<std::size_t>(entry.taskSubscript);
    if (entry.taskType == TransferRow::kDownloadFinishedTask) {
        downloader_.deleteDownloadRecord(index);
    } else {
        uploader_.deleteUploadRecord(index);
    }
    // The record must be gone and the rows laid out before the table removes its row, because the
    // table checks its new row count against the data source. The other rows need it too: they
    // hold positions in the record lists, and a deletion changes those.
    updateUpDownloadArray(true);
    tableView.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimation::Fade);
    // The reload is skipped here in favour of the fade, so when the last row has gone the look of
    // the empty tab is set by hand.
    if (!upDownloadFinishedTaskInfos_.empty()) return;
    if (g_navigationRightBtn_) g_navigationRightBtn_->setEnabled(false);
    tableView_->setScrollEnabled(false);
    showListPictures(false);
}

// Commands

int UpDownloaderViewController::correctionOfQueryResults(const Uploader::Tasks* tasks) {
    return Common::correctionOfQueryResults(tasks);
}

// Blocks touches on the whole navigation view, including the top button, so no second command can
// come in while the first is at work. Touches return through hideHudLoad() and setButAble(), not
// when the HUD goes.
void UpDownloaderViewController::showHudLoad(const std::string& text) {
    if (const auto navigation = navigationController()) navigation->view()->setUserInteractionEnabled(false);
    stateChangeHud_->setLabelText(text);
    stateChangeHud_->show(true);
}

void UpDownloaderViewController::hideHudLoad() {
    stateChangeHud_->hide(true);
    // The weak pointer lets the screen be closed during the wait without being kept alive by the
    // timer.
    RunLoop::main().performAfter(seconds(kTouchesBackAfterHide), [self = weakSelf()] {
        if (const auto screen = self.lock()) screen->setButAble();
    });
}

// Refreshes rows and table before touches are allowed again, so that the first tap meets the rows
// as they are now.
void UpDownloaderViewController::setButAble() {
    displayInterfaceStateControl();
    tableView_->reloadData();
    if (const auto navigation = navigationController()) navigation->view()->setUserInteractionEnabled(true);
}

// Removes an earlier registration first, so repeated calls leave one observer and one call per
// notification.
void UpDownloaderViewController::observeOfflineRegistration() {
    NotificationCenter::defaultCenter().removeObserver(this, Uploader::kOffLineRegisterFinishNotification);
    NotificationCenter::defaultCenter().addObserver(this, Uploader::kOffLineRegisterFinishNotification, nullptr,
                                                    [this](const Notification& note) { notificationFinishOffLineTask(note); });
}

// The screen takes no touches until the queue has registered the tasks.
void UpDownloaderViewController::blockUntilOfflineRegistered() {
    view()->setUserInteractionEnabled(false);
    if (g_navigationRightBtn_) g_navigationRightBtn_->setEnabled(false);
    // Callers run this before they start the offline task; a registration that finished at once
    // would otherwise be missed, and the screen would stay blocked.
    observeOfflineRegistration();
}

void UpDownloaderViewController::stopBackupWhenCountsDiffer() {
    // With 5 files in total and 2 counted as in backup the backup is stopped; with 5 and 5 nothing
    // happens.
    if (app_->backupTotalNum() != app_->backupingNum()) Common::sharedManager().stopBackupTask();
}

// Pauses or resumes all user transfers, whichever buttonState_ says the button offers. Without a
// network, or with no user transfer queued, it does nothing. Backup uploads are passed over in
// both directions.
void UpDownloaderViewController::suspendUpDownloadTask() {
    if (!UpDownloaderCommon::isHaveNetWork()) return;
    // These are copies of the lists, so the loops below are not disturbed if a call to the queues
    // changes them, and the shared pointers keep the tasks alive meanwhile.
    const Uploader::Tasks uploads = uploader_.uploadTasks();
    const Downloader::Tasks downloads = downloader_.downloadTaskInfos();
    const int userUploads = correctionOfQueryResults(&uploads);
    if (userUploads == 0 && downloads.empty()) return;
    if (buttonState_) {
        showHudLoad(kPausing);
        buttonState_ = false;
        setRightButton(kResumeAll);
        for (const auto& task : uploads) {
            if (task->isBackUpTask()) continue;
            if (task->isRunning()) {
                // When the call returns false the task is marked as started, because a task that
                // has not started would be laid out as waiting and not as paused.
                if (!uploader_.pauseUploadTask(task->taskID())) task->setStarted(true);
                task->setPaused(true);
            } else {
                // Waiting and failed uploads become paused as well. All three flags are needed:
                // the layout tests for not started and for failed before it looks at the pause.
                task->setPaused(true);
                task->setStarted(true);
                task->setFailed(false);
            }
        }
        // Downloads all end up with the same three flags; only one that is running needs the call
        // to the downloader as well.
        for (const auto& task : downloads) {
            if (task->isRunning()) downloader_.pauseDownloadTask(task->contentID());
            task->setPaused(true);
            task->setStarted(true);
            task->setFailed(false);
        }
    } else {
        showHudLoad(kResuming);
        buttonState_ = true;
        setRightButton(kPauseAll);
        if (!uploads.empty()) Common::sharedManager().stopBackupTask();
        resumeEveryUpload(uploads, userUploads);
        resumeFirstPausedDownload(downloads);
    }
    // Works the button out again from the tasks themselves, so it may replace the title and
    // buttonState_ set above.
    taskQueueState();
    RunLoop::main().performAfter(seconds(kHideAfterCommand), [self = weakSelf()] {
        if (const auto screen = self.lock()) screen->hideHudLoad();
    });
}

// Goes through the user uploads in queue order and starts the first one that can go, leaving the
// others in line. The first offline task ends the walk, as does handing the rest over to
// resumeInLine(). userUploads is the caller's count and decides between resuming a single task and
// a line of them.
void UpDownloaderViewController::resumeEveryUpload(const Uploader::Tasks& uploads, int userUploads) {
    std::vector<std::shared_ptr<UploadTask>> users;
    for (const auto& task : uploads) {
        if (!task->isBackUpTask()) users.push_back(task);
    }
    for (std::size_t i = 0; i < users.size(); ++i) {
        UploadTask& task = *users[i];
        if (task.isOfflineTask()) {
            std::vector<std::string> paths{task.filePath()};
            task.setPaused(false);
            // For offline A, paused B and offline C this collects the paths of A and C in one
            // call: A is no longer paused, C is marked paused, and B goes back to waiting. Tasks
            // before A were dealt with by the outer loop already.
            for (std::size_t later = i + 1; later < users.size(); ++later) {
                UploadTask& other = *users[later];
                if (other.isOfflineTask()) {
                    paths.push_back(other.filePath());
                    other.setPaused(true);
                } else {
                    other.setStarted(false);
                    other.setPaused(false);
                    other.setFailed(false);
                }
            }
            // The block and its observer are set up before the uploader begins, so the end of the
            // registration finds its listener.
            blockUntilOfflineRegistered();
            uploader_.beginOffLineTasksArray(paths, msdn_);
            return;
        }
        if (!task.isInterrupted()) continue;
        // Something is uploading already, so this task goes back in line: not started, with its
        // pause and failure cleared.
        if (uploader_.hasRunningTask() || uploader_.hasRunningOffLineTask()) {
            task.setStarted(false);
            task.setPaused(false);
            task.setFailed(false);
            continue;
        }
        // A lone upload has no others to put in line and is resumed directly.
        if (userUploads < 2) {
            uploader_.resumeUploadTask(task.taskID(), msdn_);
            task.setPaused(false);
            continue;
        }
        // Hands over the uploads from this one to the end; those before it have been dealt with.
        // The callback sets up the observer in case an offline registration is needed.
        TransferStateRestore::resumeInLine(uploader_, {users.begin() + static_cast<std::ptrdiff_t>(i), users.end()},
                                           msdn_, [this] { observeOfflineRegistration(); });
        return;
    }
}

// Resumes one download and puts all those after it in line. With the second of four as the first
// interrupted one, the first is left as it is, the second resumes, and the third and fourth become
// waiting.
void UpDownloaderViewController::resumeFirstPausedDownload(const Downloader::Tasks& downloads) {
    const auto first = std::find_if(downloads.begin(), downloads.end(),
                                    [](const auto& task) { return task->isInterrupted(); });
    if (first == downloads.end()) return;
    downloader_.resumeDownloadTask((*first)->contentID());
    (*first)->setPaused(false);
    (*first)->setFailed(false);
    // A pause mark may remain on these tasks; it does not show, because a task that has not
    // started is drawn as waiting before the pause is looked at.
    for (auto later = first + 1; later != downloads.end(); ++later) {
        (*later)->setStarted(false);
        (*later)->setFailed(false);
    }
}

void UpDownloaderViewController::reloadRow(int row) {
    tableView_->reloadRowsAtIndexPaths({NSIndexPath(row, 0)}, UITableViewRowAnimation::Fade);
}

// A tap moves the download to its next state: an interrupted one resumes, a running one pauses,
// and a waiting one is marked as started. The row goes through its subscript to reach the task, as
// table and queue are ordered differently.
void UpDownloaderViewController::resetDownloadTaskStatus(int row) {
    if (!UpDownloaderCommon::isHaveNetWork()) return;
    stateChangeHud_->show(true);
    const auto index = static_cast<std::size_t>(upDownloadTaskArray_.at(static_cast<std::size_t>(row)).taskSubscript);
    const std::shared_ptr<DownloadTask> task = downloader_.downloadTaskInfos().at(index);
    if (task->isInterrupted()) {
        stopBackupWhenCountsDiffer();
        // While another download runs, this one only joins the line.
        if (downloader_.hasRunningTask()) {
            task->setStarted(false);
        } else {
            downloader_.resumeDownloadTask(task->contentID());
        }
    } else if (task->isRunning()) {
        downloader_.pauseDownloadTask(task->contentID());
        task->setPaused(true);
    } else if (!task->isStarted()) {
        // Changes the flag alone and starts nothing here. A pause mark left from before then comes
        // into effect, and the row shows as paused.
        task->setStarted(true);
    }
    taskQueueState();
    stateChangeHud_->hide(true);
    // Redraws the row where it is. It moves to the group of its new state only when the rows are
    // next laid out.
    reloadRow(row);
}

void UpDownloaderViewController::resetUploadTaskStatus(int row) {
    if (!UpDownloaderCommon::isHaveNetWork()) return;
    // When uploading is not allowed the task keeps its state; the row is only redrawn.
    if (!UpDownloaderCommon::allowUploadBackup()) {
        reloadRow(row);
        return;
    }
    stateChangeHud_->show(true);
    const auto index = static_cast<std::size_t>(upDownloadTaskArray_.at(static_cast<std::size_t>(row)).taskSubscript);
    const std::shared_ptr<UploadTask> task = uploader_.uploadTasks().at(index);
    // Tested first, because an offline task is started by its file path and not resumed by a task
    // ID like the others.
    if (task->isOfflineTask()) {
        stopBackupWhenCountsDiffer();
        blockUntilOfflineRegistered();
        uploader_.beginOfflineTask(task->filePath(), msdn_);
    } else if (task->isInterrupted()) {
        stopBackupWhenCountsDiffer();
        if (uploader_.hasRunningTask() || uploader_.hasRunningOffLineTask()) {
            task->setStarted(false);
        } else if (!uploader_.resumeUploadTask(task->taskID(), msdn_)) {
            blockUntilOfflineRegistered();
            uploader_.beginOfflineTask(task->filePath(), msdn_);
        }
        task->setPaused(false);
    } else if (task->isRunning()) {
        // As when pausing all: a false result marks the task as started, so that the pause below
        // shows and not the waiting look.
        if (!uploader_.pauseUploadTask(task->taskID())) task->setStarted(true);
        task->setPaused(true);
    } else if (!task->isStarted()) {
        task->setStarted(true);
    }
    taskQueueState();
    stateChangeHud_->hide(true);
    reloadRow(row);
}

// Once no user transfer is left, the button goes back to its first state and is disabled. Backup
// uploads do not count, so they do not keep it enabled.
void UpDownloaderViewController::afterDelete() {
    if (downloader_.taskCount() == 0 && correctionOfQueryResults(&uploader_.uploadTasks()) == 0) {
        buttonState_ = true;
        setRightButton(kPauseAll, false);
    }
    stateChangeHud_->hide(true);
}

void UpDownloaderViewController::downloadDeleteBtnPressed(const UIControl& button) {
    const auto index = static_cast<std::size_t>(button.tag());
    // The tag dates from when the cell was drawn and the queue may have become shorter since, so
    // it is checked before use.
    if (index >= downloader_.downloadTaskInfos().size()) return;
    // Its own shared pointer keeps the task alive while the queue drops it.
    const std::shared_ptr<DownloadTask> task = downloader_.downloadTaskInfos()[index];
    // A download that has started is deleted only with a network; one still waiting can go
    // without. In both cases afterDelete() runs.
    if (UpDownloaderCommon::isHaveNetWork() || !task->isStarted()) downloader_.deleteDownloadTask(task->contentID());
    afterDelete();
}

void UpDownloaderViewController::uploadDeleteBtnPressed(const UIControl& button) {
    const auto index = static_cast<std::size_t>(button.tag());
    if (index >= uploader_.uploadTasks().size()) return;
    const std::shared_ptr<UploadTask> task = uploader_.uploadTasks()[index];
    // Offline tasks are known by file path and are deleted with or without a network. For the
    // others a started upload needs the network, and without it the method leaves the task and the
    // button as they are.
    if (task->isOfflineTask()) {
        uploader_.deleteOfflineTask(task->filePath());
    } else if (!UpDownloaderCommon::isHaveNetWork() && task->isStarted()) {
        stateChangeHud_->hide(true);
        return;
    } else {
        uploader_.deleteUploadTask(task->taskID(), msdn_);
    }
    afterDelete();
}

// Switches between pause and resume by the paused mark alone. As with the delete buttons, the tag
// is read as a position in the download queue and not as a table row.
void UpDownloaderViewController::downloadResumeBtnPressed(const UIControl& button) {
    if (!UpDownloaderCommon::isHaveNetWork()) return;
    const auto index = static_cast<std::size_t>(button.tag());
    if (index >= downloader_.downloadTaskInfos().size()) return;
    stateChangeHud_->show(true);
    const std::shared_ptr<DownloadTask> task = downloader_.downloadTaskInfos()[index];
    if (!task->isPaused()) {
        downloader_.pauseDownloadTask(task->contentID());
        task->setPaused(true);
    } else {
        downloader_.resumeDownloadTask(task->contentID());
        task->setPaused(false);
    }
    stateChangeHud_->hide(true);
}

void UpDownloaderViewController::uploadResumeBtnPressed(const UIControl& button) {
    if (!UpDownloaderCommon::isHaveNetWork()) return;
    const auto index = static_cast<std::size_t>(button.tag());
    if (index >= uploader_.uploadTasks().size()) return;
    stateChangeHud_->show(true);
    if (!UpDownloaderCommon::allowUploadBackup()) return;
    const std::shared_ptr<UploadTask> task = uploader_.uploadTasks()[index];
    // An offline task is begun by its path, since the calls below go by task ID; a paused or
    // failed one resumes, and what remains is paused.
    if (task->isOfflineTask()) {
        uploader_.beginOfflineTask(task->filePath(), msdn_);
    } else if (task->isPaused() || task->isFailed()) {
        uploader_.resumeUploadTask(task->taskID(), msdn_);
        task->setPaused(false);
    } else {
        uploader_.pauseUploadTask(task->taskID());
        task->setPaused(true);
    }
}

}  // namespace velora::app
