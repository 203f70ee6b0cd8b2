#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CloudClient/int/framework/ITransferProtocol.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dict.h"
#include "Classes/session/core/ReplyRegistration.h"
#include "Classes/session/transfers/UploadCopies.h"
#include "Classes/session/transfers/UploadDigests.h"
#include "Classes/session/transfers/UploadFinishedTask.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/UploadTask.h"
#include "Classes/session/transfers/UploadTaskInfo_Content.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/session/transfers/UploaderArchive.h"
#include "Classes/session/transfers/UploaderHooks.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The application's one upload queue. Requests are registered with the
// server (type 5000), or become deferred tasks without network and are
// registered later; tasks then transfer one at a time, files above 524,288
// bytes in chunks of that size, resumed from the byte count the server
// reports (type 5001) and deleted there (type 5002). A file the server
// already holds completes at once. Every change is announced by the
// notifications below and recorded in the signed-in user's archive
// "%@.uploader" in Documents (TransferQueueArchive) as it is made: every
// added, started, paused, resumed, finished or removed request or task. A
// task's last change is durable before a file request for it goes out, and
// a queue left with nothing to do is written whole. Without a signed-in
// user nothing is written.
//
// Batches: upload() registers each pending request not yet asked for in the
// open batch, so that every request has one reply to wait for; after a busy
// reply or one saying "not registered" (which do not say whose they are)
// the unanswered ones are asked again. A reply names only its file's
// content name: it goes to the first unanswered request of that name, and
// one that finds none is passed over, uncounted. A request whose file is
// gone is not registered (the cloud would get an empty file): it counts as
// a failed reply and an alert says why; a task whose file is gone fails for
// good, its row saying why. A registration goes out once its files' digests
// are made, off the main thread, in the order the requests were asked for;
// a request removed meanwhile, a deferred task deleted meanwhile and a
// reload end that work and send nothing. A file made only to be uploaded
// (UploadCopies) goes once its upload completes or is removed, and at the
// reload of its user's queue when nothing refers to it.
//
// Notification objects are passed as the sender: "UploadProgressNotification"
// the `const UploadTask*`; "UploadSingleFinishedNotification", and
// "UploadTaskFinishedNotification" after an upload the server completed at
// once, the `const Value*` of the task's type as a number.
//
// Threads: the lists, counters and records belong to the main thread, as do
// the queries. Progress from the network thread is handed to the main
// thread before the task is looked up. addUploadInfo, upload, the pause,
// resume and delete operations and the deferred registrations may be called
// from any thread: off the main thread they are run on the main run loop
// (and answer YES at once); no caller ever waits for the main thread.
class Uploader : public ITransferProtocol, public std::enable_shared_from_this<Uploader> {
public:
    static constexpr const char* kStartTaskNotification = "UploadStartTaskNotification";
    static constexpr const char* kResumeTaskNotification = "UploadResumeTaskNotification";
    static constexpr const char* kUploadTaskStatusChangeNotification = "UploadTaskStatusChangeNotification";
    static constexpr const char* kUploadTaskCountNotification = "UploadTaskCountNotification";
    static constexpr const char* kUploadTaskFinishedNotification = "UploadTaskFinishedNotification";
    static constexpr const char* kUploadProgressNotification = "UploadProgressNotification";
    static constexpr const char* kUploadPauseTaskNotification = "UploadPauseTaskNotification";
    static constexpr const char* kUploadDeleteTaskNotification = "UploadDeleteTaskNotification";
    static constexpr const char* kUploadFailTaskNotification = "UploadFailTaskNotification";
    static constexpr const char* kUploadSingleFinishedNotification = "UploadSingleFinishedNotification";
    static constexpr const char* kAutomaticBackupTaskFinishedNotification = "AutomaticBackupTaskFinishedNotification";
    static constexpr const char* kOffLineRegisterFinishNotification = "UpLoadTaskOffLineRegisterFinish";
    static constexpr const char* kReBackupDoNotification = "reBackupDo";
    static constexpr const char* kArchiveSuffix = ".uploader";
    static constexpr const char* kStatisticsEvent = "30300034";
    static constexpr const char* kFinishedStatus = "上传完成于%@";
    static constexpr const char* kDegradedTitle = "非正常登录";
    static constexpr const char* kDegradedMessage = "请重新登录后再尝试上传";
    static constexpr const char* kFileGoneTitle = "提示";
    static constexpr const char* kFileGoneMessage = "文件已不存在，无法上传";
    static constexpr std::int64_t kChunkSize = UploadTask::kChunkSize;
    static constexpr double kChunkPause = 0.3;
    static constexpr double kBatchPause = 0.5;

    using Tasks = std::vector<std::shared_ptr<UploadTask>>;
    using FinishedTasks = std::vector<std::shared_ptr<UploadFinishedTask>>;
    using UploadInfos = std::vector<std::shared_ptr<UploadInfo>>;

    // The shared queue, made on first use; the argument is not kept.
    static Uploader& sharedUploaderWithTarget(const void* target = nullptr);

    Uploader();
    ~Uploader() override;
    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

    // What the queue asks of the folders above it; the application installs
    // the file manager's (FolderTreeUploads) into the shared queue.
    void setHooks(UploaderHooks hooks) { hooks_ = std::move(hooks); }

    // Empties the lists and reads the signed-in user's archive.
    void reloadUploadData();
    // Appends what the user's archive holds; NO when there is no readable file.
    bool resumeTaskInfo();
    bool saveTaskInfo();
    // After a restore: the pending requests that have neither a task nor a
    // finished entry yet (matched by their first file's path) are posted
    // again as a batch counted from 1; then, when no transfer runs, the next
    // task starts. A request whose file finished while its batch was still
    // open (an instant upload, or a small file that went before the last
    // reply) is not sent a second time.
    void repostPendingRequests();

    void addUploadInfo(std::shared_ptr<UploadInfo> info);
    void upload();
    bool pauseUploadTask(const std::string& taskID);
    void autoPauseUploadTask(const std::string& taskID);
    bool resumeUploadTask(const std::string& taskID, const std::string& MSDN);
    void deleteUploadTask(const std::string& taskID, const std::string& MSDN);
    void beginNextUnstartTask();
    void removeUploadInfo(const std::string& filePath);
    void deleteUploadRecord(std::size_t index);
    void clearUploadRecord();
    // A finished entry for the file, as at a completion, without a transfer.
    void addUploadFinishedTaskInfos(const UploadInfo& info, const UploadContentInfo& content);

    // Deferred tasks, named by their file path.
    void beginOfflineTask(const std::string& filePath, const std::string& MSDN);
    void beginOffLineTasksArray(const std::vector<std::string>& filePaths, const std::string& MSDN);
    void deleteOfflineTask(const std::string& filePath);
    bool hasRunningOffLineTask() const { return operationFilePath_.has_value(); }
    std::shared_ptr<UploadTask> taskInfoFromFilePath(const std::string& filePath) const;
    void offlineLoginSuccess();

    const Tasks& uploadTasks() const { return uploadTaskInfos_; }
    const FinishedTasks& finishedTaskInfos() const { return finishedTaskInfos_; }
    const UploadInfos& uploadInfos() const { return uploadInfos_; }
    const std::map<std::string, std::shared_ptr<UploadInfo>>& offlineUploadInfo() const { return offlineUploadInfo_; }
    std::size_t taskCount() const { return uploadTaskInfos_.size(); }
    std::size_t finishedTaskCount() const { return finishedTaskInfos_.size(); }
    bool hasRunningTask() const { return runningTask() != nullptr; }
    std::shared_ptr<UploadTask> runningTask() const;
    std::size_t waitingTaskCountWithType(std::int32_t type) const;
    std::size_t totalTaskCountWithType(std::int32_t type) const;
    std::size_t pausedTaskCountWithType(std::int32_t type) const;
    std::size_t failedTaskCountWithType(std::int32_t type) const;
    float uploadingSpeed() const { return uploadingSpeed_; }
    std::uint64_t uploadReplyCounter() const { return uploadReplyCounter_; }
    const std::optional<std::string>& operationTaskID() const { return operationTaskID_; }
    std::shared_ptr<UploadTask> taskInfoFromTaskID(const std::string& taskID) const;
    std::shared_ptr<UploadInfo> uploadInfoFromContentName(const std::string& contentName) const;
    std::optional<std::string> uploadFilePath(const std::string& contentName) const;

    void handleResponse(const DictRef& reply, int type, int status);
    void fileReponse(const std::string& taskID, int status) override;
    // From the network thread.
    void fileProgress(const std::string& taskID, float progress) override;

private:
    UploaderHooks hooks_;
    ReplyRegistration replies_;
    TransferQueueArchive archive_;
    UploadInfos uploadInfos_;
    Tasks uploadTaskInfos_;
    FinishedTasks finishedTaskInfos_;
    std::vector<std::string> offLineTaskPathArray_;
    bool isUpLoadOffLineTask_ = false;
    std::optional<std::string> operationTaskID_;
    std::string operatorMSDN_;
    std::optional<std::string> operationFilePath_;
    std::map<std::string, std::shared_ptr<UploadInfo>> offlineUploadInfo_;
    // The last progress sample: when, of which task, and its bytes sent by then.
    std::optional<TimePoint> oldUploadingDate_;
    std::string oldUploadingTaskID_;
    std::int64_t oldSentBytes_ = 0;
    float uploadingSpeed_ = 0;
    std::uint64_t uploadReplyCounter_ = 1;
    // Resumes whose type-5001 reply is awaited, oldest first.
    std::deque<std::string> pendingResumes_;
    // The task whose type-5002 reply is awaited, and the deletes after it.
    std::optional<std::string> deletingTaskID_;
    std::deque<std::string> waitingDeletes_;
    std::string offLineMSDN_;
    // File requests on their way, by task id, and those a pause cancelled
    // whose reports are still to come.
    std::map<std::string, int> inFlight_;
    std::map<std::string, int> cancelledByPause_;
    // Tasks whose next chunk waits for the pause between chunks.
    std::set<const UploadTask*> chunkScheduled_;
    // The open batch's requests asked for, and those answered.
    std::set<const UploadInfo*> askedInBatch_;
    std::set<const UploadInfo*> answeredInBatch_;
    // The pending requests before this place are all answered.
    std::size_t answeredFront_ = 0;
    // Last, so that it goes first: no digest is handed over to a queue
    // being destroyed.
    UploadDigests digests_;

    // Off the main thread: posts the call to the main run loop and answers YES.
    bool handOffToMain(std::function<void(Uploader&)> call);

    // Records a change of the lists or a record in the archive; a queue
    // that has nothing left to do is written whole.
    void changed();
    UploaderArchive::ContentsView archiveContents() const;
    void clearTransientState();
    static bool isDegradedSignIn();
    static std::string userID();

    // Makes the digests first; sendRegistration then posts it.
    void postRegistration(const std::shared_ptr<UploadInfo>& info);
    void sendRegistration(const UploadInfo& info, const UploadInfo::Digests& md5Digests);
    void sendDeferredRegistration(const std::string& filePath, const UploadInfo::Digests& md5Digests);
    void createDeferredTask(const std::shared_ptr<UploadInfo>& info);
    void countReply(bool deferred);
    void registrationReply(const DictRef& reply, int status);
    // Whether the reply answered a request of the open batch, which then has its task.
    bool registeredTask(const UploadTaskInfo_Content& info);
    void startBatch();
    void askUnansweredAgain();
    std::shared_ptr<UploadInfo> unansweredRequestNamed(const std::string& contentName);
    void instantUpload(const std::shared_ptr<UploadTask>& task);
    void offlineRegistered(const std::shared_ptr<UploadTaskInfo_Content>& info, bool notRegistered);
    void taskOffLineTaskOperation();
    void finishOfflineRow();

    void uploadFile();
    bool isResuming(const std::string& taskID) const;
    void startTask(const std::shared_ptr<UploadTask>& task);
    void uploadChunkFile(const std::shared_ptr<UploadTask>& task);
    void uploadChunkFileLater(const std::shared_ptr<UploadTask>& task);
    // Fails the task instead when its file is gone.
    void postFileRequest(const std::shared_ptr<UploadTask>& task, std::int64_t beginPos, std::int64_t endPos);
    // Counts one report off the task's requests; false when none was counted.
    static bool takeReport(std::map<std::string, int>& reports, const std::string& taskID);
    void pauseReported(const std::string& taskID);
    void pausedReport(const std::shared_ptr<UploadTask>& task);
    void completeTask(const std::shared_ptr<UploadTask>& task);
    // Marks the task failed and starts the next.
    void failTask(const std::shared_ptr<UploadTask>& task, bool lastRequest);
    void markFailed(const std::shared_ptr<UploadTask>& task, bool lastRequest, UploadTask::Failure failure);
    // Its file is gone: it fails for good (started, failed), which the log says.
    void markGoneFile(const std::shared_ptr<UploadTask>& task);
    // The first file of the request that is gone (removed, or no regular file).
    static std::optional<std::string> goneFile(const UploadInfo& info);
    static bool isGone(const std::string& path);
    void refuseGoneFile(const UploadInfo& info, const std::string& path);
    void recordCompletion(const UploadTask& task);
    void insertFinishedEntry(const std::string& fileName, const UIImageRef& thumbImage, const std::string& filePath,
                             std::int32_t type, bool isBackUpTask);
    void backupSignal(const std::string& contentName);
    void applyProgress(const std::string& taskID, float progress);
    // The speed from the bytes sent between two samples of one task: the
    // fraction alone says nothing across chunks, whose requests each run
    // from 0 to 1 (and may report only their end).
    void updateSpeed(const UploadTask& task, float progress);
    // The task's bytes sent at `progress` of the request now out.
    static std::int64_t sentBytes(const UploadTask& task, float progress);

    void resumeReply(const DictRef& reply);
    void abandonResume();
    void resumeTask(const std::shared_ptr<UploadTask>& task, const std::optional<std::int64_t>& heldBytes);
    void sendDelete(const std::string& taskID);
    void deleteReply();
    void abandonDelete();
    void sendNextDelete();
    void removeTask(const std::shared_ptr<UploadTask>& task);
    // A task, a deferred request or a pending request not yet answered
    // names the file.
    bool refersTo(const std::string& filePath) const;
    // An upload copy of the file goes once nothing refers to it.
    void releaseFile(const std::string& filePath, UploadCopies::Ending ending);

    std::size_t countTasks(const std::function<bool(const UploadTask&)>& match) const;
    // `first`, then the backup's, the status-change and the count notifications.
    void postStatusChange(const UploadTask& task, const char* first);
    void post(const char* name, const void* sender = nullptr);
    void postWithType(const char* name, std::int32_t type);
};

}  // namespace velora::app
