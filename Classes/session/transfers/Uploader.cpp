/*
 * Takes upload requests through to finished records. A request is digested and registered with the
 * server, the reply turns it into a task, and one task at a time sends its bytes and ends as a
 * record. Without a network the request becomes a deferred task, which is registered later. A
 * batch counter, the sets of asked and answered requests and the per-task report counts tie
 * replies to what they answer. State is kept for the main thread, so calls from elsewhere are
 * posted there. Changes to the lists are reported to the archive, from which a reload restores
 * them.
 */
#include "Classes/session/transfers/Uploader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CloudClient/int/business/Transfer.h"
#include "CloudClient/int/framework/IClient.h"
#include "CloudClient/int/framework/TransferFields.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/session/core/AdapterAlert.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/SessionAlert.h"
#include "Classes/session/core/TokenTimeoutAlert.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/session/transfers/TransferSessionHooks.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/UploadReplyReader.h"
#include "Classes/Namespace.h"
#include "Classes/session/core/ServerReplyCodes.h"

namespace velora::app {

namespace {

// A reply comes back under the type of its request, and handleResponse tells registration,
// progress and delete replies apart by these values.
constexpr int kRegisterType = Transfer::CloudRequestPcUploadFileRequest;
constexpr int kProgressType = Transfer::CloudRequestSyncUploadTaskInfo;
constexpr int kDeleteType = Transfer::CloudRequestDelUploadTask;
// A registration the server has not taken yet.
constexpr const char* kNotRegisteredCode = "1";

IClient& client() { return IClient::sharedInstance(); }

AppContextManagement& uploadSession() { return AppContextManagement::shareAppContextManagement(); }

// The session's folder for uploads of that type, for a deferred request that
// names none.
std::optional<std::string> sessionCatalogID(std::int32_t type) {
    // A type without a folder here gives no value, and beginOfflineTask then leaves the request's
    // folder as it is.
    switch (type) {
        case TransferTypePhoto: return uploadSession().photoCatalogID();
        case TransferTypeVideo: return uploadSession().videoCatalogID();
        case TransferTypeMusic: return uploadSession().musicCatalogID();
        case TransferTypeDocument: return uploadSession().docCatalogID();
        default: return std::nullopt;
    }
}

}  // namespace

// The argument is ignored: callers share one queue, made on the first call. It has to be owned by
// a shared_ptr, because the delayed calls use weak_from_this and the file handlers
// shared_from_this.
Uploader& Uploader::sharedUploaderWithTarget(const void*) {
    static const std::shared_ptr<Uploader> shared = std::make_shared<Uploader>();
    return *shared;
}

// Both callbacks capture plain this, since no shared_ptr owns the object yet while it is being
// constructed. The archive callback encodes the lists as they stand when it is called, not as they
// are here.
Uploader::Uploader()
    : replies_([this](const DictRef& reply, int type, int status) { handleResponse(reply, type, status); }),
      archive_(kArchiveSuffix, [this] { return UploaderArchive::encode(archiveContents()); }) {}

Uploader::~Uploader() = default;

// Returns true when the call was posted to the main thread, and the caller must then return at
// once; false means it is already there and goes on. The posted call runs later, so its own result
// is lost: pauseUploadTask returns true from another thread even if the task turns out not to
// exist. Arguments must be captured by value.
bool Uploader::handOffToMain(std::function<void(Uploader&)> call) {
    if (RunLoop::isMainThread()) return false;
    RunLoop::main().post([weak = weak_from_this(), call = std::move(call)] {
        if (auto self = weak.lock()) call(*self);
    });
    return true;
}

// Persistence

std::string Uploader::userID() { return uploadSession().userID().value_or(""); }

// These six make up the saved state. Report counts, awaited replies and the asked and answered
// sets stay out of it, as they mean nothing once the process that sent the requests is gone.
UploaderArchive::ContentsView Uploader::archiveContents() const {
    return {uploadInfos_, uploadTaskInfos_, finishedTaskInfos_, offlineUploadInfo_, uploadReplyCounter_,
            operationTaskID_};
}

bool Uploader::saveTaskInfo() { return archive_.write(); }

void Uploader::changed() {
    // The flag says that no request, task or deferred request is left. Finished records do not
    // count here, so it can be true while the archive still has records to hold.
    archive_.recordChange(uploadInfos_.empty() && uploadTaskInfos_.empty() && offlineUploadInfo_.empty());
}

bool Uploader::resumeTaskInfo() {
    // Adds to the lists instead of replacing them, so reloadUploadData empties them first. Returns
    // false both when there is no archive and when it cannot be decoded; in the second case it is
    // set aside first.
    const DictRef root = archive_.read();
    if (!root) return false;
    auto contents = UploaderArchive::decode(*root);
    if (!contents) {
        archive_.setAside();
        return false;
    }
    uploadInfos_.insert(uploadInfos_.end(), contents->uploadInfos.begin(), contents->uploadInfos.end());
    uploadTaskInfos_.insert(uploadTaskInfos_.end(), contents->tasks.begin(), contents->tasks.end());
    finishedTaskInfos_.insert(finishedTaskInfos_.end(), contents->finished.begin(), contents->finished.end());
    offlineUploadInfo_.insert(contents->offline.begin(), contents->offline.end());
    // The counter is the number, from 1, of the reply awaited next. Starting from 0, a batch of
    // three would need four replies to end.
    uploadReplyCounter_ = std::max<std::uint64_t>(contents->counter, 1);
    operationTaskID_ = contents->operationTaskID;
    return true;
}

// What was on its way is no longer awaited: neither are its replies, which a
// deferred task's registration left the queue listening for.
void Uploader::clearTransientState() {
    // Digests go first: one that finished later would still send a registration for a request that
    // has left the lists.
    digests_.cancelAll();
    replies_.unregister(kRegisterType);
    replies_.unregister(kProgressType);
    pendingResumes_.clear();
    deletingTaskID_.reset();
    waitingDeletes_.clear();
    operationFilePath_.reset();
    offLineTaskPathArray_.clear();
    isUpLoadOffLineTask_ = false;
    // A chunk timer may outlive this. It finds that its task is no longer the one in the list and
    // stops, so emptying the maps is enough.
    inFlight_.clear();
    cancelledByPause_.clear();
    chunkScheduled_.clear();
    // These sets hold plain pointers. If they outlived their requests, a new request placed at an
    // old address would pass for one already asked or answered.
    askedInBatch_.clear();
    answeredInBatch_.clear();
    answeredFront_ = 0;
}

// The order matters: lists and transient state are emptied, then the archive is read, and last the
// copies are swept. Before the read no path would count as in use, because refersTo looks at these
// very lists.
void Uploader::reloadUploadData() {
    uploadInfos_.clear();
    uploadTaskInfos_.clear();
    finishedTaskInfos_.clear();
    offlineUploadInfo_.clear();
    clearTransientState();
    resumeTaskInfo();
    UploadCopies::shared().sweep([this](const std::string& path) { return refersTo(path); });
}

void Uploader::repostPendingRequests() {
    // A request stays in its batch until the whole batch is answered, so the archive can hold a
    // request next to the task or record it already led to. Those are dropped here by the path of
    // their first file, or the file would be registered twice.
    std::erase_if(uploadInfos_, [this](const std::shared_ptr<UploadInfo>& info) {
        // The backup queues every photo it has not recorded again when it
        // starts: sent again here as well, a photo would be uploaded twice.
        if (info->uploadContentInfos().empty() || info->isBackUpTask()) return true;
        const std::string& path = info->uploadContentInfos().front()->filePath();
        return offlineUploadInfo_.contains(path) ||
               std::any_of(uploadTaskInfos_.begin(), uploadTaskInfos_.end(),
                           [&](const auto& task) { return task->filePath() == path; }) ||
               std::any_of(finishedTaskInfos_.begin(), finishedTaskInfos_.end(),
                           [&](const auto& entry) { return entry->saveFilePath() == path; });
    });
    // The counter from the archive belongs to replies that will no longer come. What is left is a
    // new batch, asked from its first request: with two of five left, two replies end it.
    startBatch();
    changed();
    if (!uploadInfos_.empty()) upload();
    beginNextUnstartTask();
}

// Queueing

bool Uploader::isDegradedSignIn() {
    // Degraded means a guest value that is present, not empty and reads as the number 0, such as
    // "0". A missing or empty value is an ordinary sign-in.
    const auto guest = uploadSession().guestUser();
    return guest && !guest->empty() && Value(*guest).intValue() == 0;
}

void Uploader::addUploadInfo(std::shared_ptr<UploadInfo> info) {
    // Queues the request without sending it; upload() does that. A null request and one made under
    // a degraded sign-in are dropped without notice.
    if (handOffToMain([info](Uploader& queue) { queue.addUploadInfo(info); })) return;
    if (isDegradedSignIn() || !info) return;
    if (!info->isBackUpTask()) TransferSessionHooks::userTransferQueued();
    uploadInfos_.push_back(std::move(info));
    changed();
}

// May be called again while a batch is under way: requests already asked are skipped and new ones
// join the batch. A request gets its answer here, without the server, when there is no network or
// a file of it is gone; otherwise it is registered and counted when its reply comes.
void Uploader::upload() {
    if (handOffToMain([](Uploader& queue) { queue.upload(); })) return;
    if (isDegradedSignIn()) {
        // Not the adapters' alert: that one stays silent while `online` is
        // "0", which a degraded sign-in always is.
        SessionAlert::show(kDegradedTitle, kDegradedMessage, {}, AdapterAlert::kOk, std::nullopt);
        post(kUploadTaskFinishedNotification);
        return;
    }
    // Walks a copy, because countReply empties uploadInfos_ when the last request is answered,
    // which can happen inside this loop.
    const UploadInfos snapshot = uploadInfos_;
    for (const auto& info : snapshot) {
        // Asked again while its digests are made: its registration is on its way.
        if (!askedInBatch_.insert(info.get()).second || digests_.isDigesting(info.get())) continue;
        if (!UpDownloaderCommon::hasNetWork()) {
            // No reply will come for this one, so it is marked and counted here as a reply would
            // be. Without that the batch would wait for ever.
            answeredInBatch_.insert(info.get());
            createDeferredTask(info);
            countReply(true);
        } else if (const auto gone = goneFile(*info)) {
            answeredInBatch_.insert(info.get());
            refuseGoneFile(*info, *gone);
            countReply(false);
        } else {
            postRegistration(info);
        }
    }
}

std::optional<std::string> Uploader::goneFile(const UploadInfo& info) {
    // Gives the first missing path, which is enough to refuse the whole request. A request without
    // files has none missing.
    for (const auto& content : info.uploadContentInfos()) {
        if (isGone(content->filePath())) return content->filePath();
    }
    return std::nullopt;
}

bool Uploader::isGone(const std::string& path) {
    bool isDirectory = false;
    // A directory at the path counts as gone, too. isDirectory is read only after fileExists has
    // found something and filled it.
    return !FileManager::defaultManager().fileExists(path, isDirectory) || isDirectory;
}

// Registered, a file that is gone would be an empty file in the cloud.
void Uploader::refuseGoneFile(const UploadInfo& info, const std::string& path) {
    ConsoleLog::write(format("upload of %@ not sent: the file is gone", path));
    if (!info.isBackUpTask()) AdapterAlert::show(kFileGoneTitle, kFileGoneMessage, {}, AdapterAlert::kOk, std::nullopt);
}

void Uploader::postRegistration(const std::shared_ptr<UploadInfo>& info) {
    // The callback holds the request itself but the queue only weakly: the request lives until its
    // digests are done, and the result is dropped if the queue is gone. The plain pointer is the
    // key by which removeUploadInfo cancels the work.
    digests_.digest(info.get(), info->filePaths(), [weak = weak_from_this(), info](UploadInfo::Digests digests) {
        if (auto self = weak.lock()) self->sendRegistration(*info, digests);
    });
}

void Uploader::sendRegistration(const UploadInfo& info, const UploadInfo::Digests& md5Digests) {
    // Listening starts before the request goes out, so that the reply finds a listener.
    replies_.registerFor(kRegisterType);
    const DictRef dict = info.uploadInfoDict(md5Digests);
    NDRecordStatistics::fileStatisticsBegan(kStatisticsEvent, dict, 0);
    client().postRequest(dict, kRegisterType);
}

void Uploader::createDeferredTask(const std::shared_ptr<UploadInfo>& info) {
    // A request without files gets no task, yet upload() still counts it as answered.
    if (info->uploadContentInfos().empty()) return;
    const UploadContentInfo& file = *info->uploadContentInfos().front();
    // Made from the first file alone. The task ID and address stay empty until offlineRegistered
    // fills them from the server's reply.
    auto task = std::make_shared<UploadTask>(file.filePath(), file.contentName(), file.contentSize(), "", "", 0,
                                             info->thumbImage(), info->type());
    task->setIsBackUpTask(info->isBackUpTask());
    task->setSystemUploadPhotosPath(info->uploadInfoSystemPhotosPath());
    // A file of exactly the chunk size still goes in one request; one byte more makes it a chunked
    // task.
    task->setMultiChunkTask(task->fileSize() > kChunkSize);
    task->setOfflineTask(true);
    // The request moves here under its path. It is needed for the later registration, and it keeps
    // refersTo true for the file when the batch ends and releases its paths.
    offlineUploadInfo_[file.filePath()] = info;
    uploadTaskInfos_.push_back(std::move(task));
    changed();
}

void Uploader::countReply(bool deferred) {
    // With three requests the counter goes from 1 to 2 and 3 while replies are open; the third
    // makes it 4, which is past the size and ends the batch. Failed and refused requests count
    // like successful ones, or the batch would not end.
    ++uploadReplyCounter_;
    if (uploadReplyCounter_ <= uploadInfos_.size()) {
        changed();
        return;
    }
    post(kUploadTaskFinishedNotification);
    post(kUploadTaskCountNotification);
    // The list is emptied before the files are released. startBatch clears the answered marks, so
    // requests still in the list would count as unanswered and refersTo would keep their copies.
    const UploadInfos ended = std::exchange(uploadInfos_, {});
    startBatch();
    changed();
    // Those that got no task are dropped with the batch.
    for (const auto& info : ended) {
        for (const auto& path : info->filePaths()) releaseFile(path, UploadCopies::Ending::Removed);
    }
    // A batch whose last request was deferred has just found no network, so no transfer is
    // started.
    if (deferred) return;
    // A deferred registration still waits for its reply on the same type.
    if (!operationFilePath_ && !isUpLoadOffLineTask_) replies_.unregister(kRegisterType);
    // Transfers run one at a time, so nothing is started beside a running one.
    if (hasRunningTask()) return;
    RunLoop::main().performAfter(seconds(kBatchPause), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->beginNextUnstartTask();
    });
}

void Uploader::startBatch() {
    // Counter, marks and search position belong together: they describe one batch and are reset as
    // one.
    uploadReplyCounter_ = 1;
    askedInBatch_.clear();
    answeredInBatch_.clear();
    answeredFront_ = 0;
}

void Uploader::askUnansweredAgain() {
    // Sends nothing itself. It takes the asked mark from requests without an answer, so the next
    // upload() sends those again and leaves the answered ones alone.
    std::erase_if(askedInBatch_, [this](const UploadInfo* info) { return !answeredInBatch_.contains(info); });
}

// Replies come mostly in the order of their requests: the search starts
// after the answered ones at the front, or each reply would pass over all
// that came before it.
std::shared_ptr<UploadInfo> Uploader::unansweredRequestNamed(const std::string& contentName) {
    // Only an unbroken run at the front is passed over for good. With requests 1, 2 and 4 answered
    // the position stops at 3, and 4 is skipped by the check in the search.
    while (answeredFront_ < uploadInfos_.size() && answeredInBatch_.contains(uploadInfos_[answeredFront_].get())) {
        ++answeredFront_;
    }
    const auto from = uploadInfos_.begin() + static_cast<std::ptrdiff_t>(answeredFront_);
    auto found = std::find_if(from, uploadInfos_.end(), [&](const auto& info) {
        // Two requests may have the same content name. The first unanswered one takes the first
        // reply, and since it is then marked, the next reply goes to the second.
        return !answeredInBatch_.contains(info.get()) && info->filePathMatchContentName(contentName);
    });
    return found == uploadInfos_.end() ? nullptr : *found;
}

// Replies

void Uploader::handleResponse(const DictRef& reply, int type, int status) {
    // The server took nothing, so each type undoes its own waiting state: the delete mark goes,
    // the oldest resume pauses its task, and unanswered registrations may be asked again. The
    // listeners for registrations stay.
    if (status == kServerBusy) {
        AdapterAlert::showBusy();
        if (type == kDeleteType) abandonDelete();
        if (type == kProgressType) abandonResume();
        if (type == kRegisterType) askUnansweredAgain();
        return;
    }
    if (status == kTokenTimeout) {
        // No waiting resume can be answered now, so they are all given up. Each abandonResume
        // takes one from the queue, which ends the loop below.
        replies_.unregister(type);
        if (type == kDeleteType) abandonDelete();
        while (type == kProgressType && !pendingResumes_.empty()) abandonResume();
        TokenTimeoutAlert::show();
        return;
    }
    // From here on only a registration looks at the status. Any other status of a delete or
    // progress reply takes the same path as success.
    if (type == kDeleteType) deleteReply();
    else if (type == kProgressType) resumeReply(reply);
    else if (type == kRegisterType) registrationReply(reply, status);
}

void Uploader::registrationReply(const DictRef& reply, int status) {
    // While operationFilePath_ is set, a registration reply belongs to that deferred task;
    // otherwise it belongs to the batch. A "not registered" reply to the batch is not counted,
    // because the request will be asked again.
    const bool notRegistered = UploadReplyReader::resultCode(reply) == kNotRegisteredCode;
    if (notRegistered && !operationFilePath_) {
        askUnansweredAgain();
        return;
    }
    // Stays null for a failed reply. Such a reply names no request, but the batch still counts it.
    auto info = status == 0 && !notRegistered ? UploadReplyReader::parseContentTaskInfo(reply) : nullptr;
    if (operationFilePath_) {
        offlineRegistered(info, notRegistered);
        return;
    }
    // A reply that matches no waiting request is not counted, or the batch would end one real
    // reply too early.
    if (info && !registeredTask(*info)) return;
    countReply(false);
}

bool Uploader::registeredTask(const UploadTaskInfo_Content& info) {
    // Only the first entry is used, so the reply must hold at least one.
    const ContentInfo& entry = *info.contentInfos().front();
    const auto request = unansweredRequestNamed(entry.contentName());
    if (!request) return false;
    // Marked before instantUpload can run: that releases the file's copy, which refersTo would
    // hold back as long as this request counted as unanswered.
    answeredInBatch_.insert(request.get());
    // Has a value here, because the request was found by the same name match.
    const auto path = request->filePathMatchContentName(entry.contentName());
    auto task = std::make_shared<UploadTask>(*path, entry.contentName(), request->totalSize(), info.taskID(),
                                             info.uploadURL(), 0, request->thumbImage(), request->type());
    task->setParentCatalogID(request->parentCatalogID());
    task->setIsBackUpTask(request->isBackUpTask());
    task->setSystemUploadPhotosPath(request->uploadInfoSystemPhotosPath());
    task->setTaskContentID(entry.contentID());
    task->setMultiChunkTask(task->fileSize() > kChunkSize);
    if (request->isSpecialTask()) TransferSessionHooks::savedPictureUploaded(entry.contentID(), *path);
    // Recorded with the reply's count, which follows.
    if (entry.isNeedUpload() != 0 || request->isBackUpTask()) {
        // Queued when the server wants the bytes, and for a backup in either case, so that its end
        // is signalled by completeTask like other backups.
        uploadTaskInfos_.push_back(std::move(task));
    } else {
        // The server needs no bytes from a file it already has, so the task is finished on the
        // spot.
        instantUpload(task);
    }
    return true;
}

void Uploader::instantUpload(const std::shared_ptr<UploadTask>& task) {
    // This task does not join uploadTaskInfos_. It is shown at full progress, recorded and
    // announced like a transfer that has ended, and its copy can be released at once unless
    // something else in the queue uses the file.
    task->setProgressed(1.0f);
    post(kUploadProgressNotification, task.get());
    recordCompletion(*task);
    insertFinishedEntry(task->fileName(), task->thumbImage(), task->filePath(), task->type(), task->isBackUpTask());
    postWithType(kUploadSingleFinishedNotification, task->type());
    post(kUploadTaskStatusChangeNotification);
    post(kUploadTaskCountNotification);
    postWithType(kUploadTaskFinishedNotification, task->type());
    NDRecordStatistics::fileStatisticsEnd(kStatisticsEvent, true);
    changed();
    releaseFile(task->filePath(), UploadCopies::Ending::Completed);
    beginNextUnstartTask();
}

// Deferred tasks

void Uploader::beginOfflineTask(const std::string& filePath, const std::string& MSDN) {
    if (handOffToMain([filePath, MSDN](Uploader& queue) { queue.beginOfflineTask(filePath, MSDN); })) return;
    // Both the deferred task and its stored request are needed. If either is missing or the file
    // is gone, a row under way must still move on, or it would stop at this path.
    const auto task = taskInfoFromFilePath(filePath);
    const auto request = offlineUploadInfo_.find(filePath);
    const bool gone = task && request != offlineUploadInfo_.end() && isGone(filePath);
    // Also marks the task as started. Otherwise beginNextUnstartTask below would find the same
    // task again and come straight back here.
    if (gone) markGoneFile(task);
    if (!task || request == offlineUploadInfo_.end() || gone) {
        if (isUpLoadOffLineTask_) taskOffLineTaskOperation();
        else if (gone) beginNextUnstartTask();
        return;
    }
    // Until offlineRegistered clears it, this path decides that a registration reply is meant for
    // this task. It is set before the digests are made, so that deleteOfflineTask can tell whose
    // registration it is stopping.
    operationFilePath_ = filePath;
    replies_.registerFor(kRegisterType);
    // The folder the user put the file into stays its folder.
    UploadInfo& deferred = *request->second;
    const auto typeFolder = sessionCatalogID(task->type());
    if (deferred.parentCatalogID().empty() && typeFolder) deferred.setParentCatalogID(*typeFolder);
    digests_.digest(&deferred, deferred.filePaths(), [weak = weak_from_this(), filePath](UploadInfo::Digests digests) {
        if (auto self = weak.lock()) self->sendDeferredRegistration(filePath, digests);
    });
}

void Uploader::sendDeferredRegistration(const std::string& filePath, const UploadInfo::Digests& md5Digests) {
    // Looked up again by path, since the request may have been deleted while its digests were
    // made.
    const auto request = offlineUploadInfo_.find(filePath);
    if (request == offlineUploadInfo_.end()) return;
    client().postRequest(request->second->uploadInfoDict(md5Digests), kRegisterType);
}

void Uploader::offlineRegistered(const std::shared_ptr<UploadTaskInfo_Content>& info, bool notRegistered) {
    // Copied before the reset, as the path is still needed to find the task and its request.
    const std::string path = *operationFilePath_;
    operationFilePath_.reset();
    const auto task = taskInfoFromFilePath(path);
    const auto request = offlineUploadInfo_.find(path);
    if (info && task) {
        // Where the service stores the file: the folder tree shows it there.
        if (request != offlineUploadInfo_.end()) task->setParentCatalogID(request->second->parentCatalogID());
        task->setTaskID(info->taskID());
        task->setUploadURL(info->uploadURL());
        task->setTaskContentID(info->contentInfos().front()->contentID());
        task->setStarted(false);
        task->setFailed(false);
        task->setOfflineTask(false);
        // Erased only after the folder has been copied from it. With the offline mark gone, too,
        // taskInfoFromFilePath no longer finds the task and it is handled by its task ID.
        offlineUploadInfo_.erase(path);
        changed();
    }
    if (isUpLoadOffLineTask_) {
        // In a row the task is registered only; bytes are sent once the whole row has been asked.
        taskOffLineTaskOperation();
    } else if (info && task) {
        startTask(task);
    } else if (!notRegistered) {
        // With no batch open the counter goes from 1 to 2, past a size of 0, so the batch ending
        // runs: it posts its notifications and starts the next task after a pause.
        countReply(false);
    }
}

void Uploader::beginOffLineTasksArray(const std::vector<std::string>& filePaths, const std::string& MSDN) {
    if (handOffToMain([filePaths, MSDN](Uploader& queue) { queue.beginOffLineTasksArray(filePaths, MSDN); })) return;
    // One row at a time: a second call while one is under way is ignored, as is an empty list.
    if (filePaths.empty() || isUpLoadOffLineTask_) return;
    // Set before the first path is begun, because a missing file makes beginOfflineTask call
    // taskOffLineTaskOperation at once, and that needs the flag and the list.
    isUpLoadOffLineTask_ = true;
    offLineTaskPathArray_ = filePaths;
    offLineMSDN_ = MSDN;
    beginOfflineTask(offLineTaskPathArray_.front(), MSDN);
}

void Uploader::taskOffLineTaskOperation() {
    // The row shares the batch's counter. From 1, with three paths: the first was begun by
    // beginOffLineTasksArray, 2 begins index 1, 3 begins index 2, and 4 ends the row.
    ++uploadReplyCounter_;
    if (uploadReplyCounter_ <= offLineTaskPathArray_.size()) {
        changed();
        beginOfflineTask(offLineTaskPathArray_[uploadReplyCounter_ - 1], offLineMSDN_);
        return;
    }
    offLineTaskPathArray_.clear();
    uploadReplyCounter_ = 1;
    isUpLoadOffLineTask_ = false;
    operationFilePath_.reset();
    // Requests of a batch still wait for replies of this type, so listening stops only when there
    // are none.
    if (uploadInfos_.empty()) replies_.unregister(kRegisterType);
    changed();
    if (!hasRunningTask()) {
        RunLoop::main().performAfter(seconds(kBatchPause), [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->beginNextUnstartTask();
        });
    }
    post(kOffLineRegisterFinishNotification);
}

void Uploader::deleteOfflineTask(const std::string& filePath) {
    // Does not move itself to the main thread, so it must be called there.
    const auto task = taskInfoFromFilePath(filePath);
    if (!task) return;
    const auto request = offlineUploadInfo_.find(filePath);
    // True only for the registration in hand while its digests are still being made. Once it has
    // been posted its reply will come, and offlineRegistered then finds no task and moves on.
    const bool digesting = request != offlineUploadInfo_.end() && digests_.isDigesting(request->second.get()) &&
                           operationFilePath_ == filePath;
    // Cancelled before the erase below, which can free the request whose pointer is the key.
    if (digesting) digests_.cancel(request->second.get());
    offlineUploadInfo_.erase(filePath);
    removeTask(task);
    postStatusChange(*task, kUploadDeleteTaskNotification);
    changed();
    releaseFile(filePath, UploadCopies::Ending::Removed);
    // Its registration never went out: the row goes on, or nothing awaits a reply.
    if (!digesting) return;
    // Stands in for the reply that will not come: it clears operationFilePath_ and moves a row to
    // its next path. Passing true keeps it from being counted as a reply to the batch.
    offlineRegistered(nullptr, true);
    if (!isUpLoadOffLineTask_ && uploadInfos_.empty()) replies_.unregister(kRegisterType);
}

std::shared_ptr<UploadTask> Uploader::taskInfoFromFilePath(const std::string& filePath) const {
    // Finds deferred tasks only. The same path may also belong to a registered task, which must
    // not be registered again.
    auto found = std::find_if(uploadTaskInfos_.begin(), uploadTaskInfos_.end(), [&](const auto& task) {
        return task->isOfflineTask() && task->filePath() == filePath;
    });
    return found == uploadTaskInfos_.end() ? nullptr : *found;
}

void Uploader::offlineLoginSuccess() {
    const Tasks snapshot = uploadTaskInfos_;
    for (const auto& task : snapshot) {
        if (task->isOfflineTask() && task->isFirstStart() && !task->isStarted()) {
            beginOfflineTask(task->filePath(), userID());
        }
    }
}

// Transfers

void Uploader::beginNextUnstartTask() {
    // The gate that keeps transfers to one at a time. The ways a transfer can end come back here,
    // so calling it once too often does no harm.
    if (!hasRunningTask()) uploadFile();
}

void Uploader::uploadFile() {
    // Found before it starts, which may change the list: a copy of the list
    // per file would cost what the queue holds.
    const auto next = std::find_if(uploadTaskInfos_.begin(), uploadTaskInfos_.end(), [this](const auto& task) {
        // A deleted task only waits for its removal; a resumed one for its reply.
        return !task->isStarted() && !task->isDeleted() && !isResuming(task->taskID());
    });
    if (next == uploadTaskInfos_.end()) return;
    // Keeps the task alive by itself, since the iterator does not outlast a change of the list.
    const std::shared_ptr<UploadTask> task = *next;
    // A first start has sent nothing yet: a deferred task registers, another sends from its own
    // position. Any other task first asks the server how much it holds.
    if (task->isFirstStart()) {
        if (task->isOfflineTask()) beginOfflineTask(task->filePath(), userID());
        else startTask(task);
    } else {
        resumeUploadTask(task->taskID(), userID());
    }
}

bool Uploader::isResuming(const std::string& taskID) const {
    return std::find(pendingResumes_.begin(), pendingResumes_.end(), taskID) != pendingResumes_.end();
}

// A task is durable as the server knows it before its bytes travel, so that
// not even a power cut leaves the server's task missing from the archive.
// What a transfer changes afterwards can be lost without harm: a task read
// back asks the server how far it got.
void Uploader::startTask(const std::shared_ptr<UploadTask>& task) {
    archive_.makeDurable(*task);
    task->setStarted(true);
    task->setPaused(false);
    // From now on the server may hold part of the file, so a later start has to go through the
    // progress query.
    task->setFirstStart(false);
    postStatusChange(*task, kStartTaskNotification);
    changed();
    if (task->isMultiChunkTask()) uploadChunkFile(task);
    else postFileRequest(task, task->beginBytes(), task->fileSize());
}

void Uploader::uploadChunkFile(const std::shared_ptr<UploadTask>& task) {
    const std::int64_t begin = task->beginBytes();
    const bool last = task->fileSize() - begin <= kChunkSize;
    // Set before the request is posted: fileReponse reads it to tell whether the report ends the
    // task or calls for the next chunk.
    task->setMultiChunkFinished(last);
    changed();
    // With a chunk size of 524288, a file of 1200000 bytes is asked for as 0 to 524288, then
    // 524289 to 1048576, and, with 151424 bytes left, 1048577 to 1200000 as the last.
    postFileRequest(task, begin == 0 ? 0 : begin + 1, last ? task->fileSize() : begin + kChunkSize);
}

void Uploader::uploadChunkFileLater(const std::shared_ptr<UploadTask>& task) {
    // One timer per task. A pause and resume within the wait would otherwise set a second one and
    // send the same chunk twice.
    if (!chunkScheduled_.insert(task.get()).second) return;
    RunLoop::main().performAfter(seconds(kChunkPause), [weak = weak_from_this(), task] {
        auto self = weak.lock();
        if (!self) return;
        // Taken out first, because the chunk sent below needs to schedule the one after it.
        self->chunkScheduled_.erase(task.get());
        // Compares the object, not just the ID: after a reload the list can hold another task with
        // the same ID, and this timer has no business with it.
        if (self->taskInfoFromTaskID(task->taskID()) != task) return;
        // Paused in the pause between chunks: nothing to cancel, so it reports here.
        if (task->isPaused()) self->pausedReport(task);
        else self->uploadChunkFile(task);
    });
}

void Uploader::postFileRequest(const std::shared_ptr<UploadTask>& task, std::int64_t beginPos, std::int64_t endPos) {
    // Checked before the request is counted, or inFlight_ would wait for a report that does not
    // come. A file can vanish between chunks, so this is asked for each request.
    if (isGone(task->filePath())) {
        markGoneFile(task);
        beginNextUnstartTask();
        return;
    }
    ++inFlight_[task->taskID()];
    client().registerFileUpLoadHandler(shared_from_this(), task->taskID());
    client().postFileUpLoadRequest(Dict::make({{TransferFields::kUpTaskID, task->taskID()},
                                               {TransferFields::kFilePath, task->filePath()},
                                               {TransferFields::kUpUrl, task->uploadURL()},
                                               {TransferFields::kContentName, task->contentName()},
                                               {TransferFields::kBeginPos, Value(beginPos)},
                                               {TransferFields::kEndPos, Value(endPos)}}));
}

void Uploader::fileReponse(const std::string& taskID, int status) {
    // A report names the task but not the request. Reports owed to a pause are therefore taken
    // first, and what comes after them belongs to the resumed transfer.
    if (takeReport(cancelledByPause_, taskID)) {
        pauseReported(taskID);
        return;
    }
    // Requests sent again after a pause report one by one; the last speaks.
    if (takeReport(inFlight_, taskID) && inFlight_.contains(taskID)) return;
    client().unregisterFileHander(shared_from_this(), taskID);
    const auto task = taskInfoFromTaskID(taskID);
    if (!task) return;
    if (task->isPaused()) {
        pausedReport(task);
    } else if (task->isMultiChunkTask() && !task->isMultiChunkFinished()) {
        if (status != 0) {
            // beginBytes still points to the start of this chunk, so another try sends the whole
            // chunk again.
            failTask(task, false);
            return;
        }
        // Moves on only after the chunk has been reported as sent, which makes it the position to
        // go on from.
        task->setBeginBytes(task->beginBytes() + kChunkSize);
        changed();
        uploadChunkFileLater(task);
    } else if (status == 0) {
        completeTask(task);
    } else {
        failTask(task, true);
    }
}

bool Uploader::takeReport(std::map<std::string, int>& reports, const std::string& taskID) {
    // Takes one report off the count and says whether one was owed. Entries at zero are erased, so
    // contains() means that at least one report is still to come.
    auto count = reports.find(taskID);
    if (count == reports.end()) return false;
    if (--count->second == 0) reports.erase(count);
    return true;
}

// The report of a request that a pause cancelled belongs to that pause, even
// when the task was resumed before it came: the resumed transfer reports for
// itself. An earlier pause's report leaves the last one to speak.
void Uploader::pauseReported(const std::string& taskID) {
    if (cancelledByPause_.contains(taskID)) return;
    // A resumed transfer listens through the same handler, so it is removed only when no request
    // of the task is out.
    if (!inFlight_.contains(taskID)) client().unregisterFileHander(shared_from_this(), taskID);
    const auto task = taskInfoFromTaskID(taskID);
    if (!task) return;
    if (task->isPaused()) pausedReport(task);
    else task->setAutoPaused(false);
}

void Uploader::pausedReport(const std::shared_ptr<UploadTask>& task) {
    post(kUploadPauseTaskNotification);
    // A running task is paused before it is deleted. This report shows that its sending has
    // stopped, and only now does the delete go out.
    if (task->isDeleted()) {
        task->setDeleted(false);
        sendDelete(task->taskID());
    }
    // An automatic pause leaves the queue standing; a pause by the user lets the next task start.
    if (task->isAutoPaused()) {
        task->setAutoPaused(false);
        return;
    }
    beginNextUnstartTask();
}

void Uploader::completeTask(const std::shared_ptr<UploadTask>& task) {
    if (!task->isBackUpTask()) {
        insertFinishedEntry(task->fileName(), task->thumbImage(), task->filePath(), task->type(), false);
    }
    recordCompletion(*task);
    // Removed before its copy is released, because refersTo would still find the path in the list.
    // The caller's pointer keeps the task alive for the lines after it.
    removeTask(task);
    releaseFile(task->filePath(), UploadCopies::Ending::Completed);
    postWithType(kUploadSingleFinishedNotification, task->type());
    if (task->isBackUpTask()) post(kAutomaticBackupTaskFinishedNotification);
    post(kUploadTaskStatusChangeNotification);
    post(kUploadTaskCountNotification);
    NDRecordStatistics::fileStatisticsEnd(kStatisticsEvent, true);
    changed();
    // After a backup the next step is left to whoever listens for the signal; any other task
    // starts the next one here.
    if (task->isBackUpTask()) backupSignal(task->contentName());
    else beginNextUnstartTask();
}

void Uploader::failTask(const std::shared_ptr<UploadTask>& task, bool lastRequest) {
    markFailed(task, lastRequest, UploadTask::Failure::Other);
    beginNextUnstartTask();
}

void Uploader::markFailed(const std::shared_ptr<UploadTask>& task, bool lastRequest, UploadTask::Failure failure) {
    // A request that failed may go on the next try, a file that is gone not:
    // that task fails for good, until the user resumes or deletes it.
    const bool forGood = failure == UploadTask::Failure::FileGone;
    // A deferred task can lose its file before it ever started. Marked as started, it is no longer
    // picked by uploadFile.
    if (forGood) task->setStarted(true);
    // The two outcomes exclude each other: an ordinary failure leaves the task paused and not
    // failed, a missing file leaves it failed and not paused.
    task->setPaused(!forGood);
    task->setFailed(forGood);
    task->setFailure(failure);
    changed();
    post(kUploadFailTaskNotification);
    // A backup gets its signal only when the last request fails. A failed chunk before that just
    // posts the notifications below.
    if (lastRequest && task->isBackUpTask()) {
        backupSignal(task->contentName());
        post(kAutomaticBackupTaskFinishedNotification);
    } else {
        if (task->isBackUpTask()) post(kAutomaticBackupTaskFinishedNotification);
        post(kUploadTaskStatusChangeNotification);
    }
    post(kUploadTaskCountNotification);
}

void Uploader::markGoneFile(const std::shared_ptr<UploadTask>& task) {
    ConsoleLog::write(format("upload of %@ stopped: its file %@ is gone", task->contentName(), task->filePath()));
    // Counts as the last request, because no further one will follow; a backup is then signalled
    // at once.
    markFailed(task, true, UploadTask::Failure::FileGone);
}

void Uploader::recordCompletion(const UploadTask& task) {
    if (hooks_.addToFolderTree) hooks_.addToFolderTree(task);
    // Only a photo that came with a path in the system's photos is reported there; for other files
    // the folder tree is the only record made here.
    if (task.type() == TransferTypePhoto && !task.systemUploadPhotosPath().empty()) {
        TransferSessionHooks::photoUploaded(task.taskContentID(), task.systemUploadPhotosPath(), task.filePath());
    }
}

void Uploader::insertFinishedEntry(const std::string& fileName, const UIImageRef& thumbImage,
                                   const std::string& filePath, std::int32_t type, bool isBackUpTask) {
    // Read once, so that the status text and the time field of the entry agree.
    const std::string time = TransferFinishedTask::completionTimeNow();
    auto entry = std::make_shared<UploadFinishedTask>(fileName, format(kFinishedStatus, time), time, thumbImage,
                                                      filePath, type);
    entry->setIsBackUpTask(isBackUpTask);
    // Newest first, so index 0 of deleteUploadRecord is the latest upload.
    finishedTaskInfos_.insert(finishedTaskInfos_.begin(), std::move(entry));
}

void Uploader::backupSignal(const std::string& contentName) {
    if (uploadSession().isBackupTaskOnceSuspended()) {
        // The flag works once: the first signal after a suspension asks for the backup to be done
        // again, and the one after that is ordinary.
        uploadSession().setIsBackupTaskOnceSuspended(false);
        post(kReBackupDoNotification);
    } else {
        // The content name is itself the name of the notification, so a listener must register
        // under the name of the file it waits for.
        post(contentName.c_str());
    }
}

void Uploader::fileProgress(const std::string& taskID, float progress) {
    // Posted even from the main thread, so progress is applied after the current call has finished
    // and not in the middle of it.
    RunLoop::main().post([weak = weak_from_this(), taskID, progress] {
        if (auto self = weak.lock()) self->applyProgress(taskID, progress);
    });
}

void Uploader::applyProgress(const std::string& taskID, float progress) {
    const auto task = taskInfoFromTaskID(taskID);
    if (!task) return;
    if (!task->isMultiChunkTask()) {
        // With a single request, its progress is the progress of the task.
        task->setProgressed(progress);
    } else if (progress == 1.0f) {
        // For chunks only a full 1.0 counts, and it adds one chunk's share. A file of 1200000
        // bytes in chunks of 524288 has 3 chunks, so it shows about 0.33, then 0.67. The last
        // chunk sets exactly 1, which avoids rounding; the cap holds the sum when chunks are sent
        // again.
        const double chunks = std::ceil(static_cast<double>(task->fileSize()) / static_cast<double>(kChunkSize));
        const float grown = task->progressed() + static_cast<float>(1.0 / chunks);
        task->setProgressed(task->isMultiChunkFinished() ? 1.0f : std::min(grown, 1.0f));
    }
    // The shown value does not fall, even when progressed is set back and counted anew.
    task->setShowProgressed(std::max(task->showProgressed(), task->progressed()));
    updateSpeed(*task, progress);
    post(kUploadProgressNotification, task.get());
}

void Uploader::updateSpeed(const UploadTask& task, float progress) {
    const TimePoint now = Clock::current().now();
    const std::int64_t sent = sentBytes(task, progress);
    // The first report of a task only sets the starting point, as a speed needs two. From 1000
    // bytes to 5000 in two seconds gives 2000 bytes a second.
    if (oldUploadingDate_ && oldUploadingTaskID_ == task.taskID()) {
        const double elapsed = toSeconds(now - *oldUploadingDate_);
        // Avoids a division by zero. The starting point stays, so the next report measures over
        // the whole time since.
        if (elapsed <= 0) return;
        float speed = static_cast<float>(static_cast<double>(sent - oldSentBytes_) / elapsed);
        // The count falls when a request starts over. The speed is then halved, say from 2000 to
        // 1000, so it fades instead of dropping to zero.
        if (speed < 0) speed = uploadingSpeed_ / 2;
        uploadingSpeed_ = std::max(speed, 0.0f);
    }
    oldUploadingDate_ = now;
    oldUploadingTaskID_ = task.taskID();
    oldSentBytes_ = sent;
}

// A request sends from beginBytes: a chunk, or the rest of the file.
std::int64_t Uploader::sentBytes(const UploadTask& task, float progress) {
    // For a chunked file of 1200000 bytes at 1048576, the rest is 151424, less than a chunk of
    // 524288. Half of it is 75712, so 1124288 bytes count as sent.
    const std::int64_t rest = task.fileSize() - task.beginBytes();
    const std::int64_t length = task.isMultiChunkTask() ? std::min(rest, kChunkSize) : rest;
    return task.beginBytes() + static_cast<std::int64_t>(static_cast<double>(progress) * static_cast<double>(length));
}

// Pause, resume, delete

bool Uploader::pauseUploadTask(const std::string& taskID) {
    if (handOffToMain([taskID](Uploader& queue) { queue.pauseUploadTask(taskID); })) return true;
    operationTaskID_ = taskID;
    const auto task = taskID.empty() ? nullptr : taskInfoFromTaskID(taskID);
    if (!task) return false;
    task->setPaused(true);
    task->setFailed(false);
    task->setResumed(false);
    task->setRemained(0);
    task->setPausedProgress(0);
    // A deleted task is paused only so that it can be deleted, and its own notification follows
    // with the delete.
    if (!task->isDeleted()) postStatusChange(*task, nullptr);
    // Done before the client is told, so that a report that comes at once is already counted for
    // the pause. It adds to the count, since an earlier pause may still have reports to come.
    if (auto sent = inFlight_.extract(taskID)) cancelledByPause_[taskID] += sent.mapped();
    client().pauseUpLoad(taskID);
    changed();
    return true;
}

void Uploader::autoPauseUploadTask(const std::string& taskID) {
    if (handOffToMain([taskID](Uploader& queue) { queue.autoPauseUploadTask(taskID); })) return;
    const auto task = taskID.empty() ? nullptr : taskInfoFromTaskID(taskID);
    if (!task) return;
    // Only a transfer under way reports back and clears the mark.
    if (task->isRunning()) task->setAutoPaused(true);
    pauseUploadTask(taskID);
}

bool Uploader::resumeUploadTask(const std::string& taskID, const std::string& MSDN) {
    if (handOffToMain([taskID, MSDN](Uploader& queue) { queue.resumeUploadTask(taskID, MSDN); })) return true;
    operationTaskID_ = taskID;
    const auto task = taskID.empty() ? nullptr : taskInfoFromTaskID(taskID);
    if (!task) return false;
    // Sends no bytes: the task asks the server for its position, and resumeReply goes on from the
    // answer. Until then pendingResumes_ keeps uploadFile from picking it a second time.
    task->setPaused(false);
    task->setFailed(false);
    task->setResumed(false);
    postStatusChange(*task, kResumeTaskNotification);
    replies_.registerFor(kProgressType);
    pendingResumes_.push_back(taskID);
    auto entry = Dict::make({{"taskID", taskID}, {"contentID", task->taskContentID()}});
    client().postRequest(Dict::make({{"account", MSDN}, {"taskList", Array::make({Value(entry)})}}), kProgressType);
    changed();
    return true;
}

void Uploader::resumeReply(const DictRef& reply) {
    if (pendingResumes_.empty()) return;
    // The reply is matched by the task ID it names. A failed or unreadable reply names none and is
    // given to the resume that has waited longest.
    const auto records = UploadReplyReader::parseFileTaskInfo(reply);
    auto named = std::find_if(records.begin(), records.end(), [this](const auto& record) { return isResuming(record->taskID()); });
    const std::string taskID = named != records.end() ? (*named)->taskID() : pendingResumes_.front();
    pendingResumes_.erase(std::find(pendingResumes_.begin(), pendingResumes_.end(), taskID));
    if (pendingResumes_.empty()) replies_.unregister(kProgressType);
    const auto task = taskInfoFromTaskID(taskID);
    if (!task) return;
    // Deleted while it waited: its delete is on its way, and bytes sent now
    // could still make a file of it.
    if (task->isDeleted() && !task->isPaused()) return;
    // Paused or deleted while the reply was on its way: nothing runs to cancel.
    if (task->isPaused()) {
        // Sends the delete if the task is marked for one, and otherwise lets the next task start.
        pausedReport(task);
        return;
    }
    std::optional<std::int64_t> held;
    // Stays empty when the reply names no waiting task, lists no file or gives no usable count.
    // The address is then left as it was, too.
    if (named != records.end() && !(*named)->fileUploadInfos().empty()) {
        held = UploadReplyReader::heldBytes((*named)->fileUploadInfos().front()->pgs(), task->fileSize());
    }
    if (held) task->setUploadURL((*named)->uploadURL());
    resumeTask(task, held);
}

// The server did not answer the resume: the task waits, paused, for another.
void Uploader::abandonResume() {
    // Takes the oldest waiting resume, since these replies name no task. Nothing is being sent
    // yet, so marking the task is enough and the client need not be told.
    if (pendingResumes_.empty()) return;
    const auto task = taskInfoFromTaskID(pendingResumes_.front());
    pendingResumes_.pop_front();
    if (!task || task->isPaused()) return;
    task->setPaused(true);
    postStatusChange(*task, nullptr);
    changed();
}

// A failed reply, or one without a sound byte count, sends again from the
// task's own position. The whole file on the server completes the task.
void Uploader::resumeTask(const std::shared_ptr<UploadTask>& task, const std::optional<std::int64_t>& heldBytes) {
    // The last bytes may have arrived although their report was lost. Nothing is sent again then;
    // the task ends as after a transfer.
    if (heldBytes && *heldBytes == task->fileSize()) {
        completeTask(task);
        return;
    }
    archive_.makeDurable(*task);
    if (heldBytes) task->setBeginBytes(*heldBytes);
    // Sending again, it counts as running, so no second transfer starts beside it.
    task->setStarted(true);
    changed();
    if (task->isMultiChunkTask()) uploadChunkFileLater(task);
    else postFileRequest(task, task->beginBytes() + 1, task->fileSize());
}

void Uploader::deleteUploadTask(const std::string& taskID, const std::string& MSDN) {
    if (handOffToMain([taskID, MSDN](Uploader& queue) { queue.deleteUploadTask(taskID, MSDN); })) return;
    operatorMSDN_ = MSDN;
    operationTaskID_ = taskID;
    const auto task = taskID.empty() ? nullptr : taskInfoFromTaskID(taskID);
    if (!task || task->isDeleted()) return;
    // Marked before the pause: pauseUploadTask keeps quiet for a marked task, and pausedReport
    // sends the delete because of the mark. A second call for the same task stops at the check
    // above.
    task->setDeleted(true);
    changed();
    if (!task->isRunning()) {
        sendDelete(taskID);
        return;
    }
    pauseUploadTask(taskID);
    TransferSessionHooks::userTransferStopped();
}

// One delete at a time: each reply removes the task it was sent for.
void Uploader::sendDelete(const std::string& taskID) {
    // With A under way, B and C wait here. The reply for A, or its refusal, sends B, and the one
    // for B sends C.
    if (deletingTaskID_) {
        waitingDeletes_.push_back(taskID);
        return;
    }
    deletingTaskID_ = taskID;
    replies_.registerFor(kDeleteType);
    client().postRequest(Dict::make({{"account", operatorMSDN_}, {"uploadTaskID", taskID}, {"fileName", ""}}),
                         kDeleteType);
}

void Uploader::deleteReply() {
    if (!deletingTaskID_) return;
    const std::string taskID = *deletingTaskID_;
    // Cleared before the next one is sent, or sendDelete would take this delete for one still
    // under way and put the next back in the queue.
    deletingTaskID_.reset();
    if (const auto task = taskInfoFromTaskID(taskID)) {
        removeTask(task);
        postStatusChange(*task, kUploadDeleteTaskNotification);
        changed();
        releaseFile(task->filePath(), UploadCopies::Ending::Removed);
    }
    sendNextDelete();
    beginNextUnstartTask();
}

// The server did not take the delete: the task stays, no longer marked.
void Uploader::abandonDelete() {
    if (!deletingTaskID_) return;
    // Without the mark the task can be picked, paused or deleted again.
    if (const auto task = taskInfoFromTaskID(*deletingTaskID_)) task->setDeleted(false);
    deletingTaskID_.reset();
    sendNextDelete();
}

void Uploader::sendNextDelete() {
    if (waitingDeletes_.empty()) {
        // Listening for this type ends with the last waiting delete; sendDelete starts it again
        // when needed.
        replies_.unregister(kDeleteType);
        return;
    }
    const std::string next = waitingDeletes_.front();
    waitingDeletes_.pop_front();
    sendDelete(next);
}

void Uploader::removeTask(const std::shared_ptr<UploadTask>& task) {
    // Compares pointers, so another task with the same ID or path stays.
    std::erase(uploadTaskInfos_, task);
}

bool Uploader::refersTo(const std::string& filePath) const {
    // A batch request is checked for all its files. Answered requests are left out: what became of
    // them is found among the tasks and deferred requests, and a refused one needs its file no
    // longer.
    const auto names = [&](const std::shared_ptr<UploadInfo>& info) {
        const auto paths = info->filePaths();
        return std::find(paths.begin(), paths.end(), filePath) != paths.end();
    };
    return offlineUploadInfo_.contains(filePath) ||
           std::any_of(uploadTaskInfos_.begin(), uploadTaskInfos_.end(),
                       [&](const auto& task) { return task->filePath() == filePath; }) ||
           std::any_of(uploadInfos_.begin(), uploadInfos_.end(),
                       [&](const auto& info) { return !answeredInBatch_.contains(info.get()) && names(info); });
}

void Uploader::releaseFile(const std::string& filePath, UploadCopies::Ending ending) {
    UploadCopies& copies = UploadCopies::shared();
    // Whoever ends a task or request must take it from the lists before calling this. If two tasks
    // share a copy, the end of the first leaves it and the end of the second releases it. The
    // user's own files are not copies and are left alone.
    if (copies.isCopy(filePath) && !refersTo(filePath)) copies.release(filePath, ending);
}

void Uploader::removeUploadInfo(const std::string& filePath) {
    auto found = std::find_if(uploadInfos_.begin(), uploadInfos_.end(), [&](const auto& info) {
        return !info->uploadContentInfos().empty() && info->uploadContentInfos().front()->filePath() == filePath;
    });
    if (found == uploadInfos_.end()) return;
    // The pointer is taken from the digests and both sets before the erase can free the request it
    // points to.
    digests_.cancel(found->get());
    askedInBatch_.erase(found->get());
    answeredInBatch_.erase(found->get());
    uploadInfos_.erase(found);
    // The requests behind the removed one have moved up by one, so the old position could skip an
    // unanswered one. The next search finds it anew from the front.
    answeredFront_ = 0;
    changed();
    releaseFile(filePath, UploadCopies::Ending::Removed);
}

void Uploader::deleteUploadRecord(std::size_t index) {
    // An index past the end is ignored, for instance when the list was cleared after the caller
    // had read it.
    if (index >= finishedTaskInfos_.size()) return;
    finishedTaskInfos_.erase(finishedTaskInfos_.begin() + static_cast<std::ptrdiff_t>(index));
    changed();
}

void Uploader::clearUploadRecord() {
    finishedTaskInfos_.clear();
    changed();
}

void Uploader::addUploadFinishedTaskInfos(const UploadInfo& info, const UploadContentInfo& content) {
    // Adds a record for a file that went through no task here, with its name taken from the path.
    insertFinishedEntry(TransferRecordFields::fileName(content.filePath()), info.thumbImage(), content.filePath(), info.type(), false);
    changed();
}

// Queries

std::shared_ptr<UploadTask> Uploader::runningTask() const {
    auto found = std::find_if(uploadTaskInfos_.begin(), uploadTaskInfos_.end(),
                              [](const auto& task) { return task->isRunning(); });
    return found == uploadTaskInfos_.end() ? nullptr : *found;
}

std::size_t Uploader::countTasks(const std::function<bool(const UploadTask&)>& match) const {
    return static_cast<std::size_t>(
        std::count_if(uploadTaskInfos_.begin(), uploadTaskInfos_.end(), [&](const auto& task) { return match(*task); }));
}

std::size_t Uploader::waitingTaskCountWithType(std::int32_t type) const {
    // Deferred tasks are in the same list, so they count as waiting as well until they start.
    return countTasks([type](const UploadTask& task) { return task.type() == type && !task.isStarted(); });
}

std::size_t Uploader::totalTaskCountWithType(std::int32_t type) const {
    return countTasks([type](const UploadTask& task) { return task.type() == type; });
}

std::size_t Uploader::pausedTaskCountWithType(std::int32_t type) const {
    return countTasks([type](const UploadTask& task) { return task.type() == type && task.isPaused(); });
}

std::size_t Uploader::failedTaskCountWithType(std::int32_t type) const {
    return countTasks([type](const UploadTask& task) { return task.type() == type && task.isFailed(); });
}

std::shared_ptr<UploadTask> Uploader::taskInfoFromTaskID(const std::string& taskID) const {
    auto found = std::find_if(uploadTaskInfos_.begin(), uploadTaskInfos_.end(),
                              [&](const auto& task) { return task->taskID() == taskID; });
    return found == uploadTaskInfos_.end() ? nullptr : *found;
}

std::shared_ptr<UploadInfo> Uploader::uploadInfoFromContentName(const std::string& contentName) const {
    auto found = std::find_if(uploadInfos_.begin(), uploadInfos_.end(), [&](const auto& info) {
        // Looks at the first file's name alone and goes through the whole batch, answered requests
        // included.
        return !info->uploadContentInfos().empty() && info->uploadContentInfos().front()->contentName() == contentName;
    });
    return found == uploadInfos_.end() ? nullptr : *found;
}

std::optional<std::string> Uploader::uploadFilePath(const std::string& contentName) const {
    for (const auto& info : uploadInfos_) {
        if (auto path = info->filePathMatchContentName(contentName)) return path;
    }
    return std::nullopt;
}

// Notifications

void Uploader::postStatusChange(const UploadTask& task, const char* first) {
    // first is null when a task is merely paused, which has no notification of its own at this
    // point.
    if (first) post(first);
    if (task.isBackUpTask()) post(kAutomaticBackupTaskFinishedNotification);
    post(kUploadTaskStatusChangeNotification);
    post(kUploadTaskCountNotification);
}

void Uploader::post(const char* name, const void* sender) {
    NotificationCenter::defaultCenter().post(name, sender);
}

void Uploader::postWithType(const char* name, std::int32_t type) {
    // The sender is the address of this local value, so it holds only during the call; an observer
    // must read the number and not keep the pointer.
    const Value number(type);
    post(name, &number);
}

}  // namespace velora::app
