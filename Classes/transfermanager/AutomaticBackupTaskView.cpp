/*
 * Feeds a one-row table that reports the automatic backup, drawing on the shared uploader and the
 * session's backup counts. Two notifications drive it: one reloads the whole table, while upload
 * progress writes straight into the cell on screen. A reload asks for the row count, which reads
 * the backup tasks again, and then builds the cell from that list through showTask, or through
 * showNoTask when the list has no entry for the row. Row and header both depend on the session's
 * total, so they come and go together.
 */
#include "Classes/transfermanager/AutomaticBackupTaskView.h"

#include <cstdio>

#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/transfermanager/TransferCellLook.h"
#include "Classes/transfermanager/TransferTexts.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/transfermanager/UpDownloaderTableCell.h"

namespace velora::app {

namespace {

UIColor uploadGreen() { return UIColor::colorWithRed(77 / 255.0, 185 / 255.0, 57 / 255.0, 1); }

}  // namespace

std::shared_ptr<AutomaticBackupTaskView> AutomaticBackupTaskView::create(CGRect frame) {
    // The constructor is private, so make_shared cannot be used here. The table's data source and
    // delegate are set after construction because they need a shared_ptr to the finished view.
    std::shared_ptr<AutomaticBackupTaskView> view(new AutomaticBackupTaskView(frame));
    view->tableView_->setDataSource(std::static_pointer_cast<UITableViewDataSource>(view));
    view->tableView_->setDelegate(std::static_pointer_cast<UITableViewDelegate>(view));
    return view;
}

AutomaticBackupTaskView::AutomaticBackupTaskView(CGRect frame)
    : UIView(frame),
      uploader_(Uploader::sharedUploaderWithTarget(this)),
      app_(AppContextManagement::shareAppContextManagement()),
      tableView_(std::make_shared<UITableView>(CGRect{{0, 0}, {320, 60}}, UITableViewStyle::Plain)) {
    tableView_->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("backup_bg")));
    tableView_->setScrollEnabled(false);
    tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    addSubview(tableView_);
    auto& center = NotificationCenter::defaultCenter();
    // The null sender accepts the notification from any poster. Both callbacks capture a bare
    // `this`, so they must not outlive the view; the destructor's removeObserver is what
    // guarantees that.
    center.addObserver(this, Uploader::kUploadProgressNotification, nullptr,
                       [this](const Notification& note) { uploadProgress(note); });
    center.addObserver(this, Uploader::kAutomaticBackupTaskFinishedNotification, nullptr,
                       [this](const Notification& note) { backupTaskStatusChange(note); });
}

AutomaticBackupTaskView::~AutomaticBackupTaskView() { NotificationCenter::defaultCenter().removeObserver(this); }

// Rebuilds the list of backup tasks from the uploader's queue, keeping the queue's order. With the
// backup switched off the list is emptied. With an empty queue the notification is posted and the
// list is left as it was; it is cleared and refilled once the queue holds at least one task, even
// if none of them is a backup.
void AutomaticBackupTaskView::getAutomaticBackupTaskInformation() {
    if (!BackupSettings::isOnAsBoolean()) {
        uploadBackupTaskArray_.clear();
        return;
    }
    const Uploader::Tasks tasks = uploader_.uploadTasks();
    if (tasks.empty()) {
        NotificationCenter::defaultCenter().post(BackupSettings::kUploadBackupTaskCountNotification);
        return;
    }
    uploadBackupTaskArray_.clear();
    for (const auto& task : tasks) {
        if (task->isBackUpTask()) uploadBackupTaskArray_.push_back(task);
    }
}

void AutomaticBackupTaskView::backupTaskStatusChange(const Notification&) { tableView_->reloadData(); }

// Updates the visible row in place, without a reload. The sender is cast unchecked, so whoever
// posts this notification must pass an UploadTask or null. Progress of ordinary uploads is
// ignored.
void AutomaticBackupTaskView::uploadProgress(const Notification& note) {
    const auto* task = static_cast<const UploadTask*>(note.sender);
    if (!task || !task->isBackUpTask()) return;
    // No cell comes back while the row is absent or off screen. Nothing is lost by returning then,
    // as showTask reads the progress afresh when the cell is next built.
    auto cell = std::dynamic_pointer_cast<UpDownloaderTableCell>(tableView_->cellForRowAtIndexPath({0, 0}));
    if (!cell) return;
    const std::string size = TransferTexts::doneOfTotal(task->fileSize(), task->progressed());
    cell->setProgress(task->showProgressed());
    cell->setReceivedSize(rateConversion(uploader_.uploadingSpeed()));
    cell->setTotalSize(size);
    cell->slashLabel()->setText(size);
}

std::string AutomaticBackupTaskView::rateConversion(float bytesPerSecond) { return TransferTexts::rate(bytesPerSecond); }

std::string AutomaticBackupTaskView::title() {
    const auto& app = AppContextManagement::shareAppContextManagement();
    char counts[64];
    // Counts of 3 and 12 give "( 3/12 )". Two 32-bit numbers of full length need 28 bytes with the
    // terminator, so 64 leave room to spare.
    std::snprintf(counts, sizeof counts, "( %d/%d )", app.backupingNum(), app.backupTotalNum());
    return std::string("自动备份 ") + counts;
}

int AutomaticBackupTaskView::tableViewNumberOfRowsInSection(UITableView&, int) {
    // The table asks for the row count before it asks for cells, so reading the tasks here gives
    // the cell method a fresh list.
    getAutomaticBackupTaskInformation();
    // The count comes from the session's total and not from the list, so the row can exist while
    // the list is empty. The cell method has to handle that case.
    return app_.backupTotalNum() > 0 ? 1 : 0;
}

std::shared_ptr<UITableViewCell> AutomaticBackupTaskView::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                         const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<UpDownloaderTableCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = std::make_shared<UpDownloaderTableCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row());
    // A backup run can be counted while no backup task is queued; the bounds check sends that row
    // to showNoTask instead of reading past the list.
    if (row < uploadBackupTaskArray_.size()) {
        showTask(*cell, *uploadBackupTaskArray_[row]);
        cell->deleteBtn()->setTag(indexPath.row());
    } else {
        showNoTask(*cell);
    }
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->setProgressBarColor(uploadGreen());
    return cell;
}

// Fills the cell for one task. Cells are reused, so each branch sets the movie marker explicitly;
// otherwise a photo could keep the marker of a video shown before it.
void AutomaticBackupTaskView::showTask(UpDownloaderTableCell& cell, const UploadTask& task) {
    if (task.type() == TransferTypePhoto || task.type() == TransferTypeVideo) {
        cell.setThumbImage(Common::sharedManager().getLocalThumbImage(task.fileName(), 0));
        if (task.type() == TransferTypeVideo) {
            cell.displayMoviePlayImage();
        } else {
            cell.hiddenMoviePlayImage();
        }
    } else {
        cell.hiddenMoviePlayImage();
        cell.setThumbImage(task.thumbImage());
    }
    cell.setName(title());
    cell.waitingLabel()->setTextColor(TransferCellLook::grey());
    // The starting picture stands unless a case below replaces it. It covers a started task that
    // is neither failed nor paused, and a task not yet started that is not offline. Failure is
    // tested before pause, so a task that is both shows as failed.
    const char* picture = "UPDOWNLOADER_UPLOAD_STARTING_INDICATE.png";
    if (!task.isStarted()) {
        if (task.isOfflineTask()) picture = "UPDOWNLOADER_UPLOAD_PAUSED_INDICATE.png";
    } else if (task.isFailed()) {
        picture = "UPDOWNLOADER_UPLOAD_FAILED_INDICATE.png";
    } else if (task.isPaused()) {
        picture = "UPDOWNLOADER_UPLOAD_PAUSED_INDICATE.png";
    }
    cell.setIndicateImage(UIImage::imageNamed(picture));
    cell.progressView()->setHidden(false);
    cell.progressView()->setProgress(task.showProgressed());
    cell.slashLabel()->setHidden(false);
    // The slash label carries the done and total sizes in this row, so the cell's other text
    // labels are hidden.
    for (const auto& hidden : {cell.waitingLabel(), cell.receivedSizeLabel(), cell.totalSizeLabel(), cell.pausedLabel()}) {
        hidden->setHidden(true);
    }
    cell.deleteBtn()->setHidden(true);
    const std::string size = TransferTexts::doneOfTotal(task.fileSize(), task.showProgressed());
    cell.slashLabel()->setText(size);
    cell.setTotalSize(size);
    cell.totalSizeLabel()->setFrame({{100, 30}, {80, 10}});
    cell.setReceivedSize("0.0KB/S");
}

// Fills the row when the run is counted but the list has no task for it: a stock logo, the waiting
// picture and the title with the counts. The slash label is hidden too, as there are no sizes to
// show.
void AutomaticBackupTaskView::showNoTask(UpDownloaderTableCell& cell) {
    cell.setThumbImage(Common::sharedManager().getLogoBySuffix("defautldoc"));
    cell.hiddenMoviePlayImage();
    cell.setName(title());
    cell.setIndicateImage(UIImage::imageNamed("UPDOWNLOADER_UPLOAD_WAITING_INDICATE.png"));
    cell.progressView()->setHidden(false);
    for (const auto& hidden : {cell.waitingLabel(), cell.slashLabel(), cell.receivedSizeLabel(), cell.totalSizeLabel(),
                               cell.pausedLabel()}) {
        hidden->setHidden(true);
    }
    cell.deleteBtn()->setHidden(true);
}

bool AutomaticBackupTaskView::tableViewCanEditRowAtIndexPath(UITableView&, const NSIndexPath&) { return false; }

std::optional<CGFloat> AutomaticBackupTaskView::tableViewHeightForHeaderInSection(UITableView&, int) {
    // With no backup counted the height is 0, so the header disappears along with the row.
    return app_.backupTotalNum() > 0 ? kHeaderHeight : 0;
}

std::shared_ptr<UIView> AutomaticBackupTaskView::tableViewViewForHeaderInSection(UITableView&, int) {
    auto header = std::make_shared<UIImageView>(CGRect{{0, 0}, {320, 15}});
    header->setImage(UIImage::imageNamed("backup_bgTitle"));
    return header;
}

void AutomaticBackupTaskView::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace velora::app
