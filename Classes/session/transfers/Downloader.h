#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dict.h"
#include "CloudClient/int/framework/IClient.h"
#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "CloudClient/int/framework/ITransferProtocol.h"
#include "Classes/session/transfers/DownloadFinishedTask.h"
#include "Classes/session/transfers/DownloadTask.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The application's download queue. Screens add requests (DownloaderInfo)
// and call download(); the queue asks the server for each file's address
// (type 5003), turns every answered request into a task, and downloads one
// file at a time through the client's resumable download, which continues
// from the bytes already in the destination's "_temp" file. Finished files
// go to the head of the finished list. Every change is announced by the
// notifications below.
//
// Persistence: the pending requests, tasks, finished entries and reply
// counter are the signed-in user's archive "<user id>.downloader" in
// Documents, root key "TaskInfo" (TransferQueueArchive). A request, task or
// finished entry added, started, paused, resumed, finished or removed is
// recorded as it happens (progress alone is not), a queue left with
// nothing to do is written whole, and reloadDownloadData reads it back,
// each task's progress then taken from what its partial file holds. No
// user, no file.
//
// Batches: download() asks for the address of each pending request not yet
// asked in the open batch, so that every request has one reply to wait
// for; after a busy reply (which does not say whose it is) the unanswered
// ones are asked again. Only the first answer for a pending content id
// counts; a later one, or one for a content id nobody asked for, is passed
// over, so that no reply closes the batch before the replies still due.
// The batch closes when as many replies have counted as there are
// distinct content ids pending.
//
// Checks: a request whose saved path lies outside the application's data
// folder is refused; an address reply without "url", or whose address has
// no content id ("contentID=" up to a later "&amp;"), makes no task and
// counts as a failed reply.
//
// A transfer that fails for want of room on the disk says so in its task's
// failure (the row's text), and in the log once until a transfer finishes;
// its partial file stays for a resume.
//
// Threads: everything runs on the main thread, where the client delivers
// replies and transfer ends. Progress arrives on the network thread and is
// handed to the main thread before the task is looked up; the progress
// notification is posted there. Notification objects are passed as the
// sender: "DownloadProgressNotification" the `const DownloadTask*`,
// "DownloadSingleFinishedNotification" the `const Array*` [type, path].
class Downloader : public ICloudProtocolUI, public ITransferProtocol, public std::enable_shared_from_this<Downloader> {
public:
    static constexpr const char* kDownloadStartTaskNotification = "DownloadStartTaskNotification";
    static constexpr const char* kDownloadResumeTaskNotification = "DownloadResumeTaskNotification";
    static constexpr const char* kDownloadTaskStatusChangeNotification = "DownloadTaskStatusChangeNotification";
    static constexpr const char* kDownloadCountNotification = "DownloadCountNotification";
    static constexpr const char* kDownloadTaskFinishedNotification = "DownloadTaskFinishedNotification";
    static constexpr const char* kDownloadProgressNotification = "DownloadProgressNotification";
    static constexpr const char* kDownloadPauseTaskNotification = "DownloadPauseTaskNotification";
    static constexpr const char* kDownloadDeleteTaskNotification = "DownloadDeleteTaskNotification";
    static constexpr const char* kDownloadFailTaskNotification = "DownloadFailTaskNotification";
    static constexpr const char* kDownloadSingleFinishedNotification = "DownloadSingleFinishedNotification";
    static constexpr const char* kArchiveSuffix = ".downloader";
    static constexpr const char* kDownloadInfosKey = "DownloadInfos";
    static constexpr const char* kDownloadTaskInfosKey = "DownloadTaskInfos";
    static constexpr const char* kFinishedTaskInfosKey = "FinishedTaskInfos";
    static constexpr const char* kCurrentDownloadKey = "CurrentDownload";
    static constexpr const char* kStatisticsEvent = "30300035";
    static constexpr const char* kFinishedStatus = "下载完成于%@";
    static constexpr const char* kCompletionTimePattern = TransferFinishedTask::kCompletionTimePattern;
    static constexpr int kAddressRequestType = 5003;
    static constexpr Duration kNextTransferDelay = std::chrono::milliseconds(500);

    using Tasks = std::vector<std::shared_ptr<DownloadTask>>;
    using Requests = std::vector<std::shared_ptr<DownloaderInfo>>;
    using FinishedTasks = std::vector<std::shared_ptr<DownloadFinishedTask>>;

    // The shared queue, made on first use; it lives for the process.
    static Downloader& sharedDownloaderWithTarget(std::shared_ptr<void> target);
    explicit Downloader(std::shared_ptr<void> target);
    ~Downloader() override;

    // Persistence.
    void reloadDownloadData();
    bool resumeTaskInfo();
    bool saveTaskInfo();

    // Queueing and control. A refused request answers false.
    bool addDownloadInfo(const std::shared_ptr<DownloaderInfo>& info);
    void download();
    void pauseDownloadTask(const std::string& contentID);
    void autoPauseDownloadTask(const std::string& contentID);
    void resumeDownloadTask(const std::string& contentID);
    void deleteDownloadTask(const std::string& contentID);
    void addDownloadFinishedTaskInfos(const DownloaderInfo& info);
    void deleteDownloadRecord(std::size_t index);
    void clearDownloadRecord();
    // The application delegate's removal of a finished photo task once the
    // photo is in the library; it posts the notifications itself.
    void removeDownloadTask(const std::shared_ptr<DownloadTask>& task);

    // Queries.
    const Tasks& downloadTaskInfos() const { return downloadTaskInfos_; }
    const FinishedTasks& finishedTaskInfos() const { return finishedTaskInfos_; }
    const Requests& downloadInfos() const { return downloadInfos_; }
    bool hasRunningTask() const { return runningTask() != nullptr; }
    std::shared_ptr<DownloadTask> runningTask() const;
    // 0 none or finished, 1 running, 2 waiting, 3 failed.
    int contentStaticOfContentID(const std::string& contentID) const;
    std::shared_ptr<DownloadTask> taskFromContentID(const std::string& contentID) const;
    std::shared_ptr<DownloaderInfo> downloadInfoForContentID(const std::string& contentID) const;
    std::optional<std::string> contentSavedPath(const std::string& contentID) const;
    void removeDownloadInfo(const std::string& contentID);
    std::size_t taskCount() const { return downloadTaskInfos_.size(); }
    std::size_t waitingTaskCountWithType(std::int32_t type) const;
    float downLoadSpeed() const { return downLoadSpeed_; }
    unsigned downloadReplyCounter() const { return downloadReplyCounter_; }
    std::size_t finishedTaskCount() const { return finishedTaskInfos_.size(); }
    std::size_t totalTaskCountWithAllType() const { return downloadTaskInfos_.size(); }
    std::size_t totalTaskCountWithType(std::int32_t type) const;
    std::size_t waitingTaskCountWithAllType() const;
    std::size_t pausedTaskCountWithAllType() const;
    std::size_t pausedTaskCountWithType(std::int32_t type) const;
    std::size_t failedTaskCountWithAllType() const;
    std::size_t failedTaskCountWithType(std::int32_t type) const;

    // Starts the first waiting task when no task runs.
    void beginNextUnstartTask();
    // After a sign-in has read the archive back: the pending requests that
    // have no task yet go out again as a new batch counted from 1 (a reply
    // lost to a killed process is asked for once more, and a request that
    // has its task is not queued twice); then the next waiting task starts
    // when none runs.
    void restartPendingRequests();

    // Client callbacks.
    void handleResponse(const DictRef& dict, int type, int status) override;
    void fileReponse(const std::string& fileID, int status) override;
    void fileProgress(const std::string& fileID, float progress) override;

private:
    IClient& iClient_;
    std::shared_ptr<void> target_;
    Requests downloadInfos_;
    Tasks downloadTaskInfos_;
    FinishedTasks finishedTaskInfos_;
    std::optional<TimePoint> oldDownLoadingDate_;
    float downLoadSpeed_ = 0;
    unsigned downloadReplyCounter_ = 1;
    // Content ids whose resume asked for a fresh address not yet answered.
    std::set<std::string> awaitingAddress_;
    // The open batch's content ids asked for, and those answered.
    std::set<std::string> askedInBatch_;
    std::set<std::string> answeredInBatch_;
    // A transfer failed for want of room and none has finished since.
    bool saidDiskFull_ = false;
    TransferQueueArchive archive_;

    TransferQueueState archivedState() const;
    static void showBytesOnDisk(DownloadTask& task);
    // Records a change of the lists or a record in the archive; a queue
    // that has nothing left to do is written whole.
    void changed();
    bool isInsideDataFolder(const std::string& path) const;
    void answerAddress(const std::string& address, const std::string& contentID);
    void createTask(const std::string& address, const std::string& contentID);
    void continueResumedTask(DownloadTask& task, const std::string& address);
    void failAwaitedResume();
    void taskOperation();
    void startBatch();
    void askUnansweredAgain();
    // The replies the open batch waits for: one per distinct content id.
    std::size_t awaitedReplies() const;
    void downloadFile();
    void postFileDownload(const DownloadTask& task);
    // The unfinished task of a transfer's file id.
    std::shared_ptr<DownloadTask> transferringTask(const std::string& fileID) const;
    void endPausedTransfer(const std::shared_ptr<DownloadTask>& task);
    void endFailedTransfer(DownloadTask& task, DownloadTask::Failure failure = DownloadTask::Failure::Other);
    void endFinishedTransfer(const std::shared_ptr<DownloadTask>& task);
    void updateProgress(const std::string& fileID, float progress);
    void removeTask(const std::shared_ptr<DownloadTask>& task);
    void postStatusChange() const;
    void post(const char* name) const;
    std::size_t countTasks(const std::function<bool(const DownloadTask&)>& match) const;
};

}  // namespace velora::app
