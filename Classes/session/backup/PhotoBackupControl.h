#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoopThread.h"
#include "platform/foundation/Timer.h"
#include "platform/stores/Asset.h"
#include "Classes/Namespace.h"

namespace velora::app {

class ImageSynUploadOperation;
class UploadTask;

// The automatic photo backup's control, kept by Common: the run on its
// operation queue, the pausing and resuming of the backup's uploads so that
// user transfers come first, and the check timer that resumes stopped backup
// uploads every 10 seconds while no user transfer waits or runs.
//
// Threads: the queues belong to the main thread, so every operation that
// reads or changes them is run there; called from elsewhere it is posted to
// the main run loop (the questions then answer from the main thread only).
// The check timer has a thread and run loop of its own; its firings hand
// their check to the main run loop and never wait for it.
class PhotoBackupControl {
public:
    static constexpr double kCheckInterval = 10.0;

    PhotoBackupControl() = default;
    ~PhotoBackupControl();
    PhotoBackupControl(const PhotoBackupControl&) = delete;
    PhotoBackupControl& operator=(const PhotoBackupControl&) = delete;

    // Replaces (and stops) the current run, then starts one when the backup
    // is on, the network is up and the Wi-Fi-only rule allows it.
    void startBackupOperation();
    void stopBackupOperation();
    void suspendedBackupOperation();
    void addNewTaskToBackupOperation(std::vector<AssetRef> photos);

    // Pauses the backup's uploads before a user transfer is queued.
    void addUploadTaskJudgment();
    void stopBackupTask();
    // Registers the deferred backup uploads and resumes the paused or failed.
    void startBackupTask();
    // Whether a user upload or any download is waiting or running.
    bool transmissionManagementTaskStateReturn() const;
    bool hasDownloadTask() const;
    // Drops the backup's pending requests and deletes its tasks.
    void deleteTheUploadBackupTask(const std::string& account);

    void scanBackupTaskIsFail();
    void checkBackupState();
    void stopCheckBackupState();
    bool hasCheckTimer() const;
    // The check timer's loop, null before a check was first planned; tests let it settle.
    RunLoop* checkTimerLoop() const;
    // Whether a backup run waits in its queue or runs there.
    bool hasRunInQueue() const { return synQueue_ && synQueue_->operationCount() > 0; }

    // The current run's next step.
    void backupGoingOn();
    std::shared_ptr<ImageSynUploadOperation> imgSynUploadOperation() const { return imgSynUploadOperation_; }

private:
    std::shared_ptr<OperationQueue> synQueue_;
    std::shared_ptr<ImageSynUploadOperation> imgSynUploadOperation_;
    mutable std::mutex timerMutex_;
    std::unique_ptr<RunLoopThread> timerThread_;
    TimerRef backupTime_;

    void holdBackupTasks(bool askNetworkEachTime);
    static void holdBackupTask(UploadTask& task);
};

}  // namespace velora::app
