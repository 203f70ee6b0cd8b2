/*
 * Starts and stops the backup run and steers its entries in the shared upload queue. Most
 * operations first move themselves to the main thread through postedToMain, then work on a copy of
 * the uploader's task list. Backup uploads are held by marking them started and paused, and
 * startBackupTask resumes them. A repeating timer, planned when the run starts an upload, posts
 * checkBackupState, which resumes backup uploads while no user transfer is pending. Only the timer
 * and its thread are guarded by the mutex.
 */
#include "Classes/session/backup/PhotoBackupControl.h"

#include "platform/foundation/RunLoop.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/backup/ImageSynUploadOperation.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

AppContextManagement& backupSession() { return AppContextManagement::shareAppContextManagement(); }

Uploader& uploader() { return Uploader::sharedUploaderWithTarget(); }

Downloader& downloader() { return Downloader::sharedDownloaderWithTarget(nullptr); }

std::string signedInUserID() { return backupSession().userID().value_or(""); }

// Runs the call on the main run loop; answers whether it had to be posted.
bool postedToMain(std::function<void()> call) {
    // On the main thread the caller simply carries on. Elsewhere it returns at once, and the
    // posted call enters the same method again, this time passing the test. The posted calls hold
    // a bare this, so the control must outlive them.
    if (RunLoop::isMainThread()) return false;
    RunLoop::main().post(std::move(call));
    return true;
}

// A task not yet started counts as waiting even if it is paused or failed; a started one counts
// until it is paused or fails.
bool isWaitingOrRunning(bool started, bool paused, bool failed) { return !started || (!paused && !failed); }

}  // namespace

// The timer's block holds a bare this, so it must not fire once the control is gone.
PhotoBackupControl::~PhotoBackupControl() { stopCheckBackupState(); }

void PhotoBackupControl::startBackupOperation() {
    if (postedToMain([this] { startBackupOperation(); })) return;
    // Two runs beside each other would upload the same photos twice.
    if (imgSynUploadOperation_) imgSynUploadOperation_->stop();
    synQueue_ = std::make_shared<OperationQueue>();
    // Created even if the conditions below fail. Such a run never got its session from
    // initWithData, so it ignores photos added to it.
    imgSynUploadOperation_ = std::make_shared<ImageSynUploadOperation>(*this);
    if (!BackupSettings::isOn() || !UpDownloaderCommon::networkAvailable() || !UpDownloaderCommon::allowUploadBackup()) {
        return;
    }
    imgSynUploadOperation_->initWithData();
    synQueue_->addOperation(imgSynUploadOperation_);
}

void PhotoBackupControl::stopBackupOperation() {
    if (postedToMain([this] { stopBackupOperation(); })) return;
    // The whole shutdown happens in one pass on the main thread, so no step of the run can come
    // between resetting the counters and stopping it.
    backupSession().setBackupTotalNum(0);
    backupSession().setBackupingNum(0);
    backupSession().setIsBackupFinished(true);
    deleteTheUploadBackupTask(signedInUserID());
    if (synQueue_) synQueue_->cancelAllOperations();
    stopCheckBackupState();
    if (imgSynUploadOperation_) imgSynUploadOperation_->stop();
    imgSynUploadOperation_.reset();
    synQueue_.reset();
}

void PhotoBackupControl::suspendedBackupOperation() {
    // The local copy keeps the run alive for the length of the call.
    if (const auto operation = imgSynUploadOperation_) operation->suspendedBackupTask();
}

void PhotoBackupControl::addNewTaskToBackupOperation(std::vector<AssetRef> photos) {
    if (const auto operation = imgSynUploadOperation_) operation->addNewTaskToBackupOperation(std::move(photos));
}

void PhotoBackupControl::backupGoingOn() {
    if (postedToMain([this] { backupGoingOn(); })) return;
    if (imgSynUploadOperation_) imgSynUploadOperation_->startNextUpload();
}

// Marked started and paused, a backup task is passed over by the upload
// queue's next-task choice until it is resumed.
void PhotoBackupControl::holdBackupTask(UploadTask& task) {
    if (task.isRunning()) {
        // When the uploader does not take the pause, the started mark is set here, since a held
        // task needs both marks.
        if (!uploader().pauseUploadTask(task.taskID())) task.setStarted(true);
        task.setPaused(true);
    } else {
        task.setPaused(true);
        task.setStarted(true);
        task.setFailed(false);
    }
    // With the flag cleared, the run's reBackupDo is free to begin a new listing.
    backupSession().setIsBackupWorkingFlag(false);
    backupSession().setIsBackupTaskOnceSuspended(true);
}

void PhotoBackupControl::holdBackupTasks(bool askNetworkEachTime) {
    const Uploader::Tasks tasks = uploader().uploadTasks();
    for (const auto& task : tasks) {
        // The network is asked again before each task: if it drops after two of five, those two
        // are held and the other three stay as they are.
        if (askNetworkEachTime && !UpDownloaderCommon::isHaveNetWork()) return;
        if (task->isBackUpTask()) holdBackupTask(*task);
    }
}

void PhotoBackupControl::addUploadTaskJudgment() {
    if (postedToMain([this] { addUploadTaskJudgment(); })) return;
    if (!BackupSettings::isOnAsBoolean() || uploader().taskCount() == 0) return;
    holdBackupTasks(true);
}

void PhotoBackupControl::stopBackupTask() {
    if (postedToMain([this] { stopBackupTask(); })) return;
    // The network is asked once for the whole pass here, unlike in addUploadTaskJudgment.
    if (!BackupSettings::isOnAsBoolean() || !UpDownloaderCommon::hasNetWork()) return;
    holdBackupTasks(false);
}

void PhotoBackupControl::startBackupTask() {
    if (postedToMain([this] { startBackupTask(); })) return;
    if (!BackupSettings::isOnAsBoolean() || !UpDownloaderCommon::hasNetWork()) return;
    const Uploader::Tasks tasks = uploader().uploadTasks();
    for (const auto& task : tasks) {
        // A task marked deleted only waits for its delete to be sent.
        if (!task->isBackUpTask() || task->isDeleted()) continue;
        // A deferred upload is registered by its file path; the others are resumed by task ID, and
        // only if paused or failed, so a running upload is not disturbed.
        if (task->isOfflineTask()) {
            uploader().beginOfflineTask(task->filePath(), signedInUserID());
        } else if (task->isPaused() || task->isFailed()) {
            uploader().resumeUploadTask(task->taskID(), signedInUserID());
            task->setPaused(false);
        }
    }
}

bool PhotoBackupControl::transmissionManagementTaskStateReturn() const {
    for (const auto& task : uploader().uploadTasks()) {
        // Backup uploads are left out, because otherwise a waiting backup task would itself keep
        // checkBackupState from resuming the backup.
        if (!task->isBackUpTask() && isWaitingOrRunning(task->isStarted(), task->isPaused(), task->isFailed())) return true;
    }
    return hasDownloadTask();
}

bool PhotoBackupControl::hasDownloadTask() const {
    for (const auto& task : downloader().downloadTaskInfos()) {
        if (isWaitingOrRunning(task->isStarted(), task->isPaused(), task->isFailed())) return true;
    }
    return false;
}

void PhotoBackupControl::deleteTheUploadBackupTask(const std::string& account) {
    if (postedToMain([this, account] { deleteTheUploadBackupTask(account); })) return;
    // A copy of the list, so deleting tasks inside the loop does not disturb the iteration.
    const Uploader::Tasks tasks = uploader().uploadTasks();
    for (const auto& task : tasks) {
        if (!task->isBackUpTask()) continue;
        // The pending request goes as well as the task, or the queue could still upload the file.
        uploader().removeUploadInfo(task->filePath());
        if (task->isOfflineTask()) uploader().deleteOfflineTask(task->filePath());
        else uploader().deleteUploadTask(task->taskID(), account);
    }
}

void PhotoBackupControl::scanBackupTaskIsFail() {
    std::lock_guard lock(timerMutex_);
    // Called for each upload the run starts, so a timer that already exists is kept and its
    // interval is not restarted.
    if (backupTime_) return;
    if (!timerThread_) timerThread_ = std::make_unique<RunLoopThread>("backup check");
    backupTime_ = timerThread_->runLoop().addTimer(seconds(kCheckInterval), true, [this](Timer&) {
        // The firing only posts and takes no lock, so stopCheckBackupState can hold the mutex
        // without blocking against it.
        RunLoop::main().post([this] { checkBackupState(); });
    });
}

void PhotoBackupControl::checkBackupState() {
    if (postedToMain([this] { checkBackupState(); })) return;
    if (backupSession().userID() && BackupSettings::isOn() && !transmissionManagementTaskStateReturn())
        startBackupTask();
}

void PhotoBackupControl::stopCheckBackupState() {
    std::lock_guard lock(timerMutex_);
    // Does nothing when no timer was planned. The thread is kept, and the next
    // scanBackupTaskIsFail puts its timer on the same loop.
    if (backupTime_) backupTime_->invalidate();
    backupTime_.reset();
}

bool PhotoBackupControl::hasCheckTimer() const {
    std::lock_guard lock(timerMutex_);
    return backupTime_ != nullptr;
}

RunLoop* PhotoBackupControl::checkTimerLoop() const {
    std::lock_guard lock(timerMutex_);
    // The thread is not released before the control is, so the pointer stays valid as long as the
    // control lives.
    return timerThread_ ? &timerThread_->runLoop() : nullptr;
}

}  // namespace velora::app
