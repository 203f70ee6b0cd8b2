/*
 * Moves each download through three lists: a request waits for its address, the reply turns it
 * into a task, and a completed transfer adds a finished entry. handleResponse gives a reply either
 * to a waiting resume or to the open batch, whose counter and two id sets decide when it closes.
 * From there the task's flags steer the work: beginNextUnstartTask picks a task, postFileDownload
 * sends it, and fileReponse reads the flags and the status to end it as paused, failed or
 * finished. Flags are therefore set before the client is called.
 */
#include "Classes/session/transfers/Downloader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "CloudClient/int/framework/TransferFields.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/session/core/AdapterAlert.h"
#include "Classes/session/core/TokenTimeoutAlert.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/TransferSessionHooks.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/Namespace.h"
#include "Classes/session/core/ServerReplyCodes.h"

namespace velora::app {

namespace {

constexpr int kStatisticsDownload = 1;

}  // namespace

// Only the first call's target is used; later calls get the existing queue and their argument is
// dropped. The pointer is held through a heap object that is not deleted, so the queue is not
// destroyed during process exit. It must be owned by a shared_ptr because shared_from_this is used
// when handlers are registered.
Downloader& Downloader::sharedDownloaderWithTarget(std::shared_ptr<void> target) {
    static auto* shared = new std::shared_ptr<Downloader>(std::make_shared<Downloader>(std::move(target)));
    return **shared;
}

// The archive calls back into archivedState for the current lists. It is declared as the last
// member, so the lists exist before it and are destroyed after it.
Downloader::Downloader(std::shared_ptr<void> target)
    : iClient_(IClient::sharedInstance()),
      target_(std::move(target)),
      archive_(kArchiveSuffix, [this] { return archivedState(); }) {}

Downloader::~Downloader() = default;

// Persistence

void Downloader::reloadDownloadData() {
    // The lists are emptied without changed(): an empty queue counts as having nothing to do and
    // would be written over the archive that is about to be read. If nothing can be read, the
    // queue simply stays empty.
    startBatch();
    downloadInfos_.clear();
    downloadTaskInfos_.clear();
    finishedTaskInfos_.clear();
    awaitingAddress_.clear();
    resumeTaskInfo();
}

// Decodes all three lists and checks the counter before touching any member, so an archive with
// one bad part leaves the queue as it was. Records are appended, not replaced; a caller that has
// not cleared the lists first would get them twice.
bool Downloader::resumeTaskInfo() {
    const DictRef root = archive_.read();
    if (!root) return false;
    const auto requests = TransferQueueArchive::recordsOf<DownloaderInfo>(*root, kDownloadInfosKey);
    const auto tasks = TransferQueueArchive::recordsOf<DownloadTask>(*root, kDownloadTaskInfosKey);
    const auto finished = TransferQueueArchive::recordsOf<DownloadFinishedTask>(*root, kFinishedTaskInfosKey);
    const Value counter = root->get(kCurrentDownloadKey);
    if (!requests || !tasks || !finished || !(counter.isNil() || counter.isNumber())) {
        ConsoleLog::write("download queue archive holds values of another kind, set aside");
        archive_.setAside();
        return false;
    }
    downloadInfos_.insert(downloadInfos_.end(), requests->begin(), requests->end());
    for (const auto& task : *tasks) showBytesOnDisk(*task);
    downloadTaskInfos_.insert(downloadTaskInfos_.end(), tasks->begin(), tasks->end());
    finishedTaskInfos_.insert(finishedTaskInfos_.end(), finished->begin(), finished->end());
    // The counter starts at 1 in a new batch, so a stored 0 is raised to 1.
    downloadReplyCounter_ = static_cast<unsigned>(std::max<std::uint64_t>(1, counter.unsignedLongLongValue()));
    return true;
}

// Progress is not recorded as it goes: what a task read back shows is
// what its partial file holds, where its transfer will resume.
void Downloader::showBytesOnDisk(DownloadTask& task) {
    const auto held = FileManager::defaultManager().fileSize(format(TransferFields::kPartialPathFormat, task.savedPath()));
    const double size = static_cast<double>(task.contentSize());
    // With 250 of 1000 bytes held, progress is 0.25. A missing partial file or a content size of 0
    // gives 0, which also avoids the division, and a file larger than the stated size is capped at
    // 1.
    task.setProgressed(held && size > 0 ? static_cast<float>(std::min(1.0, static_cast<double>(*held) / size)) : 0.f);
}

bool Downloader::saveTaskInfo() { return archive_.write(); }

// Finished entries do not count as work, so a queue holding nothing else is still treated as idle.
void Downloader::changed() { archive_.recordChange(downloadInfos_.empty() && downloadTaskInfos_.empty()); }

// The keys must match those in resumeTaskInfo. Resumes waiting for an address and the batch's id
// sets are not stored.
TransferQueueState Downloader::archivedState() const {
    TransferQueueState state;
    state.addList(kDownloadInfosKey, downloadInfos_);
    state.addList(kDownloadTaskInfosKey, downloadTaskInfos_);
    state.addList(kFinishedTaskInfosKey, finishedTaskInfos_);
    state.addValue(kCurrentDownloadKey, downloadReplyCounter_);
    return state;
}

// Queueing and control

bool Downloader::addDownloadInfo(const std::shared_ptr<DownloaderInfo>& info) {
    // Two requests with the same content id are both accepted here; download() asks for that id
    // once and awaitedReplies counts it once.
    if (!info || !isInsideDataFolder(info->savedPath())) {
        ConsoleLog::write(format("download to %@ refused: outside the data folder", info ? info->savedPath() : ""));
        return false;
    }
    TransferSessionHooks::userTransferQueued();
    downloadInfos_.push_back(info);
    changed();
    return true;
}

// Works on the text of the paths alone, after folding "." and "..". With the data folder /d/app,
// /d/app/../x/f becomes /d/x/f, whose relative form ../x/f is refused, while /d/app/Documents/f is
// accepted. The folder itself gives "." and is refused, as is a path that is not absolute.
bool Downloader::isInsideDataFolder(const std::string& path) const {
    const std::filesystem::path target = std::filesystem::path(path).lexically_normal();
    const std::filesystem::path data = std::filesystem::path(Paths::dataDirectory()).lexically_normal();
    if (!target.is_absolute()) return false;
    const std::filesystem::path relative = target.lexically_relative(data);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

void Downloader::download() {
    // Iterates over a copy, because taskOperation can close the batch and clear downloadInfos_
    // while the loop is still running.
    const Requests batch = downloadInfos_;
    for (const auto& info : batch) {
        if (!askedInBatch_.insert(info->contentID()).second) continue;
        iClient_.registerResponseHandler(shared_from_this(), kAddressRequestType);
        const DictRef dict = info->downloaderInfoDict();
        NDRecordStatistics::fileStatisticsBegan(kStatisticsEvent, dict, kStatisticsDownload);
        // A request the client cannot send has no reply to wait for.
        if (iClient_.postRequest(dict, kAddressRequestType) != 0) taskOperation();
    }
}

// The paused flag must be set before the client is told to stop, since fileReponse uses it to tell
// a pause from a failure. Clearing the resumed flag also makes answerAddress ignore an address
// still on its way for this task.
void Downloader::pauseDownloadTask(const std::string& contentID) {
    const auto task = taskFromContentID(contentID);
    if (!task) return;
    task->setPaused(true);
    task->setResumed(false);
    task->setFailed(false);
    if (!task->isDeleted()) postStatusChange();
    iClient_.pauseDownLoad(contentID);
    changed();
    TransferSessionHooks::userTransferStopped();
}

void Downloader::autoPauseDownloadTask(const std::string& contentID) {
    const auto task = taskFromContentID(contentID);
    if (!task) return;
    // Set first, so that endPausedTransfer sees it when the transfer stops and does not start the
    // next task.
    task->setAutoPaused(true);
    pauseDownloadTask(contentID);
}

// Only asks for a fresh address; the transfer itself begins in continueResumedTask when the reply
// arrives. The id enters awaitingAddress_ before the request is sent, because that set is what
// separates a resume's reply from a batch reply.
void Downloader::resumeDownloadTask(const std::string& contentID) {
    const auto task = taskFromContentID(contentID);
    if (!task) return;
    task->setResumed(true);
    task->setPaused(false);
    task->setFailed(false);
    changed();
    const DictRef dict = Dict::make({{"MSISDN", task->msMSDN()},
                                     {"appName", task->appName()},
                                     {"contentID", task->contentID()},
                                     {"ownerMSISDN", task->msMSDN()},
                                     {"savedPath", task->savedPath()},
                                     {"operation", "0"},
                                     {"fileVersion", task->downloaderTaskSyncToken()}});
    iClient_.registerResponseHandler(shared_from_this(), kAddressRequestType);
    awaitingAddress_.insert(contentID);
    if (iClient_.postRequest(dict, kAddressRequestType) != 0) failAwaitedResume();
}

void Downloader::deleteDownloadTask(const std::string& contentID) {
    const auto task = taskFromContentID(contentID);
    if (!task) return;
    // A running transfer is only marked here. Both flags are needed: paused sends its end to
    // endPausedTransfer, and deleted makes that method remove the task. Other tasks, including a
    // finished photo still in the list, are removed at once.
    if (task->isRunning() && !task->isFinished()) {
        // Removed when the cancelled transfer reports back.
        task->setDeleted(true);
        task->setPaused(true);
        changed();
        iClient_.pauseDownLoad(contentID);
        return;
    }
    removeTask(task);
    post(kDownloadDeleteTaskNotification);
    postStatusChange();
    beginNextUnstartTask();
}

void Downloader::addDownloadFinishedTaskInfos(const DownloaderInfo& info) {
    // A temporary task that never enters the queue, built so that the file name is derived from
    // the path just as for a real download. Its address is empty, and so is its content id.
    const DownloadTask named("", info.savedPath(), info.contentSize(), info.thumbImage(), info.type(), info.msMSDN(),
                             info.imageUrl());
    const std::string time = TransferFinishedTask::completionTimeNow();
    finishedTaskInfos_.insert(finishedTaskInfos_.begin(),
                              std::make_shared<DownloadFinishedTask>(named.saveFileName(), format(kFinishedStatus, time),
                                                                     time, named.thumbImage(), named.savedPath(),
                                                                     named.type(), info.imageUrl()));
    changed();
}

void Downloader::deleteDownloadRecord(std::size_t index) {
    // Index 0 is the newest entry, as entries are inserted at the head. An index past the end is
    // ignored. Only the record goes; the downloaded file is not touched.
    if (index >= finishedTaskInfos_.size()) return;
    finishedTaskInfos_.erase(finishedTaskInfos_.begin() + static_cast<std::ptrdiff_t>(index));
    changed();
}

void Downloader::clearDownloadRecord() {
    finishedTaskInfos_.clear();
    changed();
}

void Downloader::removeDownloadTask(const std::shared_ptr<DownloadTask>& task) { removeTask(task); }

// Queries

std::shared_ptr<DownloadTask> Downloader::runningTask() const {
    for (const auto& task : downloadTaskInfos_) {
        if (task->isRunning()) return task;
    }
    return nullptr;
}

// The order of the tests decides the answer: finished comes before the started check, and failed
// before paused. A started task that is paused but not failed matches none of them, so the search
// goes on and normally ends in 0, the same answer as for an unknown id.
int Downloader::contentStaticOfContentID(const std::string& contentID) const {
    for (const auto& task : downloadTaskInfos_) {
        if (task->contentID() != contentID) continue;
        if (task->isFinished()) return 0;
        if (!task->isStarted()) return 2;
        if (task->isFailed()) return 3;
        if (!task->isPaused()) return 1;
    }
    return 0;
}

std::shared_ptr<DownloadTask> Downloader::taskFromContentID(const std::string& contentID) const {
    for (const auto& task : downloadTaskInfos_) {
        if (task->contentID() == contentID) return task;
    }
    return nullptr;
}

std::shared_ptr<DownloaderInfo> Downloader::downloadInfoForContentID(const std::string& contentID) const {
    for (const auto& info : downloadInfos_) {
        if (info->contentID() == contentID) return info;
    }
    return nullptr;
}

std::optional<std::string> Downloader::contentSavedPath(const std::string& contentID) const {
    const auto info = downloadInfoForContentID(contentID);
    return info ? std::optional(info->savedPath()) : std::nullopt;
}

// Removes the first request with this id. Once no request for the id is left, taskOperation waits
// for one reply fewer at its next count, and answerAddress passes over the late reply without
// counting it.
void Downloader::removeDownloadInfo(const std::string& contentID) {
    const auto info = downloadInfoForContentID(contentID);
    if (!info) return;
    downloadInfos_.erase(std::find(downloadInfos_.begin(), downloadInfos_.end(), info));
    changed();
}

std::size_t Downloader::countTasks(const std::function<bool(const DownloadTask&)>& match) const {
    // The copy keeps the tasks alive and the iteration valid whatever the predicate does.
    const Tasks snapshot = downloadTaskInfos_;
    return static_cast<std::size_t>(
        std::count_if(snapshot.begin(), snapshot.end(), [&](const auto& task) { return match(*task); }));
}

std::size_t Downloader::waitingTaskCountWithType(std::int32_t type) const {
    return countTasks([type](const DownloadTask& task) { return !task.isStarted() && task.type() == type; });
}

// Includes finished photo tasks that have not been removed yet, so the waiting, paused and failed
// counts need not add up to this total.
std::size_t Downloader::totalTaskCountWithType(std::int32_t type) const {
    return countTasks([type](const DownloadTask& task) { return task.type() == type; });
}

std::size_t Downloader::waitingTaskCountWithAllType() const {
    return countTasks([](const DownloadTask& task) { return !task.isStarted(); });
}

std::size_t Downloader::pausedTaskCountWithAllType() const {
    return countTasks([](const DownloadTask& task) { return task.isPaused(); });
}

std::size_t Downloader::pausedTaskCountWithType(std::int32_t type) const {
    return countTasks([type](const DownloadTask& task) { return task.isPaused() && task.type() == type; });
}

std::size_t Downloader::failedTaskCountWithAllType() const {
    return countTasks([](const DownloadTask& task) { return task.isFailed(); });
}

std::size_t Downloader::failedTaskCountWithType(std::int32_t type) const {
    return countTasks([type](const DownloadTask& task) { return task.isFailed() && task.type() == type; });
}

// Address replies

void Downloader::handleResponse(const DictRef& dict, int type, int status) {
    if (type != kAddressRequestType) return;
    // A busy reply is not counted, so the batch stays open. askUnansweredAgain sends nothing
    // itself; it lets the next download() ask for those ids once more.
    if (status == kServerBusy) {
        AdapterAlert::showBusy();
        if (downloadInfos_.empty()) failAwaitedResume();
        askUnansweredAgain();
        return;
    }
    // Here too the batch stays open, but its ids remain marked as asked, so download() skips them
    // until startBatch clears the marks.
    if (status == kTokenTimeout) {
        TokenTimeoutAlert::show();
        if (downloadInfos_.empty()) failAwaitedResume();
        return;
    }
    // The reply is matched to its request by the content id inside the address. A failed status, a
    // missing dictionary or a url that is not a string all end as an empty id, and thus as a
    // failed reply.
    const Value url = status == 0 && dict ? dict->get("url") : Value();
    const std::string address = url.isString() ? url.string() : std::string();
    const std::string contentID = DownloadTask::contentIDFromURL(address);
    if (!contentID.empty()) {
        answerAddress(address, contentID);
    } else if (downloadInfos_.empty() && !awaitingAddress_.empty()) {
        // Outside a batch the failure can only answer a resume.
        failAwaitedResume();
    } else {
        taskOperation();
    }
}

void Downloader::answerAddress(const std::string& address, const std::string& contentID) {
    const auto task = taskFromContentID(contentID);
    // A resume's answer is taken first and leaves the batch counter alone. If the task was paused
    // or removed in the meantime, the address is dropped.
    if (awaitingAddress_.erase(contentID) > 0) {
        if (task && task->isResumed()) continueResumedTask(*task, address);
        return;
    }
    // The id is marked as answered only if a request for it is pending. An id that already has a
    // task still counts towards closing the batch but gets no second task.
    if (!downloadInfoForContentID(contentID) || !answeredInBatch_.insert(contentID).second) return;
    if (!task) createTask(address, contentID);
    taskOperation();
}

void Downloader::createTask(const std::string& address, const std::string& contentID) {
    const auto info = downloadInfoForContentID(contentID);
    if (!info) return;
    auto task = std::make_shared<DownloadTask>(address, info->savedPath(), info->contentSize(), info->thumbImage(),
                                               info->type(), info->msMSDN(), info->imageUrl());
    task->setTaskContentID(contentID);
    // Replaces the constructor's default token with the request's own, which a later resume sends
    // as the file version.
    task->setDownloaderTaskSyncToken(info->downloaderSyncToken());
    downloadTaskInfos_.push_back(std::move(task));
    changed();
}

void Downloader::continueResumedTask(DownloadTask& task, const std::string& address) {
    task.setDownloadURL(address);
    post(kDownloadResumeTaskNotification);
    postStatusChange();
    // Started as well, so that the next-task choice never runs it twice.
    task.setStarted(true);
    task.setPaused(false);
    // A remainder of 0 tells updateProgress that the resume's starting point has not been taken
    // yet; it does so at the first progress report.
    task.setRemained(0);
    task.setPausedProgress(0);
    changed();
    postFileDownload(task);
}

// The id leaves the set before the task is looked at, so a resume that was paused or deleted
// meanwhile is no longer waited for and is not reported as failed.
void Downloader::failAwaitedResume() {
    if (awaitingAddress_.empty()) return;
    const std::string contentID = *awaitingAddress_.begin();
    awaitingAddress_.erase(awaitingAddress_.begin());
    const auto task = taskFromContentID(contentID);
    if (!task || !task->isResumed()) return;
    task->setResumed(false);
    endFailedTransfer(*task);
}

// Counts one reply, good or bad. As the counter starts at 1, three distinct ids bring it to 2, 3
// and 4, and the batch closes at 4, the first value above 3. The finished notification goes out
// before the requests are cleared, so observers can still read them.
void Downloader::taskOperation() {
    ++downloadReplyCounter_;
    changed();
    if (downloadReplyCounter_ <= awaitedReplies()) return;
    post(kDownloadTaskFinishedNotification);
    downloadInfos_.clear();
    startBatch();
    post(kDownloadCountNotification);
    iClient_.unregisterResponseHander(shared_from_this(), kAddressRequestType);
    if (hasRunningTask()) return;
    // The weak pointer keeps the delayed call from extending the queue's life or reaching a
    // destroyed one. beginNextUnstartTask checks again for a running task, since one may have
    // started during the delay.
    std::weak_ptr<Downloader> weak = weak_from_this();
    RunLoop::main().performAfter(kNextTransferDelay, [weak] {
        if (auto self = weak.lock()) self->beginNextUnstartTask();
    });
}

// The counter and both sets belong together: an id left in the asked set would not be requested in
// the next batch, and one left in the answered set would have its reply ignored. Resumes waiting
// for an address are not part of a batch and stay.
void Downloader::startBatch() {
    downloadReplyCounter_ = 1;
    askedInBatch_.clear();
    answeredInBatch_.clear();
}

void Downloader::askUnansweredAgain() {
    std::erase_if(askedInBatch_, [this](const std::string& contentID) { return !answeredInBatch_.contains(contentID); });
}

// Requests for A, A and B make 2, in line with download(), which asks once per id.
std::size_t Downloader::awaitedReplies() const {
    std::set<std::string> contentIDs;
    for (const auto& info : downloadInfos_) contentIDs.insert(info->contentID());
    return contentIDs.size();
}

// Transfers

void Downloader::beginNextUnstartTask() {
    if (!hasRunningTask()) downloadFile();
}

void Downloader::restartPendingRequests() {
    std::erase_if(downloadInfos_, [this](const auto& info) { return taskFromContentID(info->contentID()) != nullptr; });
    // Without this reset download() would skip ids asked before. If no request is left it sends
    // nothing, and only the last call has an effect.
    startBatch();
    changed();
    download();
    beginNextUnstartTask();
}

void Downloader::downloadFile() {
    // The copied pointers keep the chosen task alive should an observer of the notifications below
    // remove it from the queue.
    const Tasks snapshot = downloadTaskInfos_;
    const auto next = std::find_if(snapshot.begin(), snapshot.end(), [](const auto& task) { return !task->isStarted(); });
    if (next == snapshot.end()) return;
    DownloadTask& task = **next;
    // Set before the notifications, so a nested call from an observer cannot choose the same task
    // again.
    task.setStarted(true);
    task.setPaused(false);
    changed();
    post(kDownloadStartTaskNotification);
    postStatusChange();
    postFileDownload(task);
}

void Downloader::postFileDownload(const DownloadTask& task) {
    // The file id is the content id taken from the address, the same value transferringTask
    // compares when a callback names its file.
    const DictRef dict = Dict::make({{TransferFields::kFileID, DownloadTask::contentIDFromURL(task.downloadURL())},
                                     {TransferFields::kSavePath, task.savedPath()},
                                     {TransferFields::kDownUrl, task.downloadURL()}});
    iClient_.postFileDownRequestWithHandler(dict, shared_from_this());
}

std::shared_ptr<DownloadTask> Downloader::transferringTask(const std::string& fileID) const {
    for (const auto& task : downloadTaskInfos_) {
        // A finished photo may still be in the list; skipping it keeps late callbacks from
        // changing it.
        if (task->contentID() == fileID && !task->isFinished()) return task;
    }
    return nullptr;
}

void Downloader::fileReponse(const std::string& fileID, int status) {
    const auto task = transferringTask(fileID);
    if (!task) return;
    // Tested before the status, so a transfer that ends after a pause or a delete is handled as
    // paused whatever status it reports.
    if (task->isPaused()) {
        endPausedTransfer(task);
    } else if (status == kTransferOutOfSpace) {
        // The next tasks fail alike until there is room: the log says it once.
        if (!saidDiskFull_) {
            ConsoleLog::write(format("download of %@ stopped: the disk is full (its partial file is kept for a resume)",
                                     task->saveFileName()));
        }
        saidDiskFull_ = true;
        endFailedTransfer(*task, DownloadTask::Failure::OutOfSpace);
    } else if (status != kTransferDone) {
        endFailedTransfer(*task);
    } else {
        endFinishedTransfer(task);
    }
    changed();
}

void Downloader::endPausedTransfer(const std::shared_ptr<DownloadTask>& task) {
    post(kDownloadPauseTaskNotification);
    // An automatic pause holds the queue still, whereas a pause by request lets the next waiting
    // task take its turn. The flag is cleared so that it applies to one pause only.
    if (task->isAutoPaused()) {
        task->setAutoPaused(false);
    } else {
        beginNextUnstartTask();
    }
    if (!task->isDeleted()) return;
    task->setDeleted(false);
    removeTask(task);
    post(kDownloadDeleteTaskNotification);
    postStatusChange();
}

// Ends both failed transfers and failed resumes. The task stays in the list, and a started one is
// not picked again by downloadFile; it needs resumeDownloadTask.
void Downloader::endFailedTransfer(DownloadTask& task, DownloadTask::Failure failure) {
    task.setFailed(true);
    task.setFailure(failure);
    changed();
    post(kDownloadFailTaskNotification);
    postStatusChange();
    beginNextUnstartTask();
}

void Downloader::endFinishedTransfer(const std::shared_ptr<DownloadTask>& task) {
    saidDiskFull_ = false;
    const std::string time = TransferFinishedTask::completionTimeNow();
    finishedTaskInfos_.insert(finishedTaskInfos_.begin(),
                              std::make_shared<DownloadFinishedTask>(task->saveFileName(), format(kFinishedStatus, time),
                                                                     time, task->thumbImage(), task->savedPath(),
                                                                     task->type(), task->imageUrl()));
    // Set before the notification, so an observer that asks for this file's state already gets the
    // finished answer.
    task->setIsFinished(true);
    NDRecordStatistics::fileStatisticsEnd(kStatisticsEvent, true);
    const ArrayRef object = Array::make({Value(task->type()), Value(task->savedPath())});
    const DictRef userInfo = Dict::make(
        {{"ContentID", task->taskContentID()}, {"SavedPath", task->savedPath()}, {"deleteTask", Value(task)}});
    NotificationCenter::defaultCenter().post(kDownloadSingleFinishedNotification, object.get(), userInfo);
    // A photo stays, counted as running, until the application delegate has
    // put it into the photo library and removes it.
    if (task->type() == TransferTypePhoto) return;
    removeTask(task);
    postStatusChange();
    beginNextUnstartTask();
}

void Downloader::fileProgress(const std::string& fileID, float progress) {
    // The file id is copied into the closure because the callback's reference may be gone when the
    // main thread runs it.
    std::weak_ptr<Downloader> weak = weak_from_this();
    RunLoop::main().post([weak, fileID, progress] {
        if (auto self = weak.lock()) self->updateProgress(fileID, progress);
    });
}

void Downloader::updateProgress(const std::string& fileID, float progress) {
    const auto task = transferringTask(fileID);
    if (!task) return;
    const float previous = task->progressed();
    float fraction = progress;
    if (task->isResumed()) {
        // A resumed transfer reports progress over the missing part only, so it is scaled into the
        // rest. Paused at 0.4, the remainder is 0.6, and a report of 0.5 shows 0.4 + 0.5 × 0.6 =
        // 0.7. A report of 1 completes the resume.
        if (task->remained() == 0) {
            task->setPausedProgress(previous);
            task->setRemained(1 - previous);
        }
        fraction = task->pausedProgress() + progress * task->remained();
        if (progress == 1) task->setResumed(false);
    }
    task->setProgressed(fraction);
    const TimePoint now = Clock::current().now();
    // Speed is the bytes gained since the last report over the time between: 0.05 of 1,000,000
    // bytes in 0.5 seconds is 100,000 bytes per second. The first report only sets the time, a
    // zero interval keeps the old speed, and a step back in progress gives 0.
    if (oldDownLoadingDate_) {
        const double seconds = std::chrono::duration<double>(now - *oldDownLoadingDate_).count();
        const float bytes = (fraction - previous) * static_cast<float>(task->contentSize());
        if (seconds > 0) downLoadSpeed_ = std::max(0.f, static_cast<float>(bytes / seconds));
    }
    oldDownLoadingDate_ = now;
    NotificationCenter::defaultCenter().post(kDownloadProgressNotification, task.get());
}

// Finds the task by identity, not by content id. Removing a task that is no longer listed does
// nothing and records no change.
void Downloader::removeTask(const std::shared_ptr<DownloadTask>& task) {
    const auto found = std::find(downloadTaskInfos_.begin(), downloadTaskInfos_.end(), task);
    if (found == downloadTaskInfos_.end()) return;
    downloadTaskInfos_.erase(found);
    changed();
}

void Downloader::postStatusChange() const {
    post(kDownloadTaskStatusChangeNotification);
    post(kDownloadCountNotification);
}

// Sends the name alone; the progress and single-finished notifications carry a sender and so go to
// the center directly.
void Downloader::post(const char* name) const { NotificationCenter::defaultCenter().post(name); }

}  // namespace velora::app
