/*
 * Sends a generated file through the upload queue, fetches it back through the download queue and
 * compares the digests. run clears what an earlier run left, then passes the content id from
 * sendUp to fetchBack. Both queues are process-wide singletons that work while the main run loop
 * is pumped, so each stage starts its work and then waits on a condition over the queue's state.
 * The signed-in user id is read from the session whenever a stage needs it.
 */
#include "Classes/TransferReport.h"

#include <algorithm>
#include <chrono>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

namespace velora::app {

using platform::crypto::Digest;
using platform::crypto::Hex;

namespace {

// Bounds each wait separately, so clearing, upload and download may each take this long.
constexpr auto kTransferPatience = std::chrono::minutes(2);

std::string account() { return AppContextManagement::shareAppContextManagement().userID().value_or(""); }

// Bytes that differ from one offset to the next.
Bytes sentBytes() {
    Bytes bytes(static_cast<std::size_t>(TransferReport::kSentSize));
    // The seed is fixed, so every run sends the same bytes. It must not be zero: shifts and
    // exclusive-ors would keep a zero state at zero and fill the file with zeros.
    std::uint32_t state = 2463534242u;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Keeps the low 8 bits of the 32-bit state.
        byte = static_cast<std::uint8_t>(state);
    }
    return bytes;
}

std::optional<std::string> sha256Of(const std::string& path) {
    const auto bytes = FileManager::defaultManager().contentsAtPath(path);
    if (!bytes) return std::nullopt;
    return Hex::encode(Digest::sha256(*bytes), Hex::Case::Lower);
}

}  // namespace

int TransferReport::run() {
    const std::string documents = Paths::documentsDirectory();
    const std::string sent = documents + "/" + kSentName;
    const std::string fetched = documents + "/" + kFetchedName;
    // Removes an earlier run's copy, so that the digest compared at the end cannot come from it.
    FileManager::defaultManager().removeItem(fetched);
    if (!FileManager::defaultManager().writeAtomically(sent, sentBytes())) return fail("cannot write " + sent);
    // Both queues are reloaded before dropLeftovers searches them for tasks of an earlier run.
    Uploader::sharedUploaderWithTarget().reloadUploadData();
    Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
    if (!dropLeftovers(sent, fetched)) return fail("a task of an earlier run is still queued");

    const auto contentID = sendUp(sent);
    if (!contentID) return fail("the upload did not finish");
    if (!fetchBack(*contentID, fetched)) return fail("the download did not finish");
    const auto sentDigest = sha256Of(sent);
    const auto fetchedDigest = sha256Of(fetched);
    out_ << "sent up " << kSentName << ": sha256 " << sentDigest.value_or("(unreadable)") << "\n"
         << "fetched back " << kFetchedName << ": sha256 " << fetchedDigest.value_or("(unreadable)") << "\n";
    // The first test matters when both files are unreadable: two empty optionals compare equal and
    // would pass as a match.
    if (!sentDigest || sentDigest != fetchedDigest) return fail("the copy that came back differs");
    out_ << "up and back: the digests match\n";
    return 0;
}

// A run that was killed can leave its tasks queued. The loopback numbers
// content ids from 1 at each start, so a new download would join the stale
// one instead of starting.
bool TransferReport::dropLeftovers(const std::string& sent, const std::string& fetched) {
    Downloader& downloads = Downloader::sharedDownloaderWithTarget(nullptr);
    Uploader& uploads = Uploader::sharedUploaderWithTarget();
    const auto isStaleDownload = [&](const auto& task) { return task->savedPath() == fetched; };
    const auto isStaleUpload = [&](const auto& task) { return task->filePath() == sent; };
    // Loops over a copy of the task list, because deleting a task can change the queue's own list
    // during the loop.
    for (const auto& task : Downloader::Tasks(downloads.downloadTaskInfos())) {
        if (isStaleDownload(task)) downloads.deleteDownloadTask(task->contentID());
    }
    for (const auto& task : Uploader::Tasks(uploads.uploadTasks())) {
        if (!isStaleUpload(task)) continue;
        // An offline task is deleted by its file path, any other by its task id and account.
        if (task->isOfflineTask()) uploads.deleteOfflineTask(sent);
        else uploads.deleteUploadTask(task->taskID(), account());
    }
    // A server that does not know an upload refuses its delete, and the task
    // stays; waiting on it would be waiting for ever.
    const auto isBeingDeleted = [&](const auto& task) { return isStaleUpload(task) && task->isDeleted(); };
    // Waits for the stale downloads to go and for those stale uploads that are marked as deleted.
    // An upload whose delete was refused does not hold up the wait.
    RunLoop::main().runUntil(
        [&] {
            return std::ranges::none_of(downloads.downloadTaskInfos(), isStaleDownload) &&
                   std::ranges::none_of(uploads.uploadTasks(), isBeingDeleted);
        },
        kTransferPatience);
    // Stricter than the wait: a stale upload that is still queued, marked or not, makes run stop
    // before it adds a new one.
    return std::ranges::none_of(downloads.downloadTaskInfos(), isStaleDownload) &&
           std::ranges::none_of(uploads.uploadTasks(), isStaleUpload);
}

// The content id comes with the task of the progress notifications (also
// of an upload the server completes at once).
std::optional<std::string> TransferReport::sendUp(const std::string& path) {
    Uploader& queue = Uploader::sharedUploaderWithTarget();
    std::optional<std::string> contentID;
    // The handler writes to locals of this call by reference, so it must be removed before the
    // function returns.
    NotificationCenter::defaultCenter().addObserver(this, Uploader::kUploadProgressNotification, nullptr,
                                                    [&](const Notification& note) {
                                                        const auto* task = static_cast<const UploadTask*>(note.sender);
                                                        if (task && task->filePath() == path) contentID = task->taskContentID();
                                                    });
    // Taken before the task is added. An empty queue alone does not prove success, since a task
    // could leave it unfinished; the count must also have grown.
    const std::size_t finishedBefore = queue.finishedTaskCount();
    auto info = std::make_shared<UploadInfo>(account(), std::nullopt, std::nullopt, nullptr, TransferTypeDocument);
    info->addUploadConent(std::make_shared<UploadContentInfo>(path, kSentName, ""));
    queue.addUploadInfo(info);
    queue.upload();
    const bool finished = RunLoop::main().runUntil(
        [&] { return queue.finishedTaskCount() > finishedBefore && queue.uploadTasks().empty(); }, kTransferPatience);
    NotificationCenter::defaultCenter().removeObserver(this);
    // Also empty when the upload finished but no notification gave an id; run reports both cases
    // as an unfinished upload.
    return finished ? contentID : std::nullopt;
}

bool TransferReport::fetchBack(const std::string& contentID, const std::string& path) {
    Downloader& queue = Downloader::sharedDownloaderWithTarget(nullptr);
    const std::size_t finishedBefore = queue.finishedTaskCount();
    // The size given is that of the generated file, 2 * 524288 + 4321 = 1052897 bytes. If the
    // queue refuses the task, returning here avoids a wait that could only time out.
    if (!queue.addDownloadInfo(std::make_shared<DownloaderInfo>(path, account(), contentID, kSentSize, UIImageRef(),
                                                                TransferTypeDocument))) {
        return false;
    }
    queue.download();
    // The same test as in sendUp: one more finished task and nothing left in the queue.
    return RunLoop::main().runUntil(
        [&] { return queue.finishedTaskCount() > finishedBefore && queue.downloadTaskInfos().empty(); },
        kTransferPatience);
}

int TransferReport::fail(const std::string& why) {
    err_ << "up and back: " << why << "\n";
    return 1;
}

}  // namespace velora::app
