/*
 * Pauses running transfers when the network turns cellular and resumes them if the user agrees.
 * reachabilityChanged pauses and asks first, then decides on the backup. pausedDownload_ and
 * pausedUpload_ link the steps: pauseAllTask fills them, the alert's answer resumes from them, and
 * backupMayRestart reads them to see what is still held.
 */
#include "Classes/shell/CellularTransferPrompt.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/DownloadTask.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/UploadTask.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/ui/alerts/UIAlertView.h"

namespace velora::app {

void CellularTransferPrompt::reachabilityChanged(NetworkStatus status) {
    // Whatever is neither "none" nor WiFi counts as cellular.
    const bool cellular = status != ReachabilityStatusNone && status != ReachabilityStatusWiFi;
    if (cellular && AppContextManagement::shareAppContextManagement().userID()) operationPrompt();
    // Has to follow the prompt, since the check looks at the tasks just paused.
    if (backupMayRestart()) Common::sharedManager().startBackupTask();
}

void CellularTransferPrompt::operationPrompt() {
    pauseAllTask();
    if (!pausedDownload_ && !pausedUpload_) return;
    // The alert gets a weak reference, so this object must outlive it for the answer to arrive.
    const auto alert = std::make_shared<UIAlertView>(kTitle, kMessage, weak_from_this(), kCancelTitle,
                                                     std::vector<std::string>{kGoOnTitle});
    alert->show();
}

void CellularTransferPrompt::pauseAllTask() {
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    Uploader& uploader = Uploader::sharedUploaderWithTarget();
    // Remembered before pausing, as the ids are needed now and again on resuming.
    pausedDownload_ = downloader.runningTask();
    pausedUpload_ = uploader.runningTask();
    if (pausedDownload_) downloader.autoPauseDownloadTask(pausedDownload_->contentID());
    if (pausedUpload_) uploader.autoPauseUploadTask(pausedUpload_->taskID());
}

void CellularTransferPrompt::alertViewClickedButtonAtIndex(UIAlertView&, int buttonIndex) {
    if (buttonIndex == kGoOnIndex) resumePausedTasks();
}

void CellularTransferPrompt::resumePausedTasks() {
    if (pausedDownload_) {
        Downloader::sharedDownloaderWithTarget(nullptr).resumeDownloadTask(pausedDownload_->contentID());
        // Forgotten once resumed, so a later answer does not resume it twice.
        pausedDownload_ = nullptr;
    }
    if (pausedUpload_) {
        const std::string user = AppContextManagement::shareAppContextManagement().userID().value_or("");
        Uploader::sharedUploaderWithTarget().resumeUploadTask(pausedUpload_->taskID(), user);
        pausedUpload_ = nullptr;
    }
}

bool CellularTransferPrompt::backupMayRestart() const {
    // After a refusal the tasks stay remembered, but hold back the backup just while they are
    // still paused.
    const bool heldPaused =
        (pausedDownload_ && pausedDownload_->isPaused()) || (pausedUpload_ && pausedUpload_->isPaused());
    return AppContextManagement::shareAppContextManagement().userID() && BackupSettings::isOn() && !heldPaused &&
           !Common::sharedManager().transmissionManagementTaskStateReturn();
}

}  // namespace velora::app
