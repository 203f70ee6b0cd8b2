/*
 * Keeps the armed faults behind one mutex and lets serving threads collect them. Arming a switch
 * again replaces what was there, and taking one uses it up under the same lock, so two requests
 * cannot share a single use. Held transfers sleep on a condition variable until the release count
 * moves, their peer gives up or holding is stopped.
 */
#include "testserver/TransferFaults.h"

#include <chrono>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

// How often a held transfer asks whether its peer still waits.
constexpr auto kReleasePoll = std::chrono::milliseconds(20);

// Call with the mutex held. The break is copied before the count drops because the last use clears
// the slot: with times 2, the first take leaves 1 and the second empties it.
template <class Armed>
std::optional<TransferFaults::ArmedBreak> takeOnce(std::optional<Armed>& armed) {
    if (!armed) return std::nullopt;
    auto taken = armed->broken;
    if (--armed->times <= 0) armed.reset();
    return taken;
}

}  // namespace

TransferFaults::~TransferFaults() { stopHolding(); }

void TransferFaults::stopHolding() {
    {
        std::lock_guard lock(mutex_);
        // Nothing sets this back, not even clear(), so later holds end at once.
        stopping_ = true;
    }
    released_.notify_all();
}

std::optional<int> TransferFaults::requestType(const std::string& rootName) {
    static const std::map<std::string, int> types = {{"pcUploadFileRequest", kUploadRequest},
                                                     {"syncUploadTaskInfo", kUploadStateRequest},
                                                     {"delUploadTask", kDeleteUploadRequest},
                                                     {"downloadRequest", kDownloadRequest}};
    auto found = types.find(rootName);
    return found == types.end() ? std::nullopt : std::optional(found->second);
}

void TransferFaults::failNextReply(int requestType, ReplyFault fault, int code) {
    std::lock_guard lock(mutex_);
    replies_[requestType] = {fault, code};
}

std::optional<TransferFaults::ArmedReply> TransferFaults::takeReplyFault(int requestType) {
    std::lock_guard lock(mutex_);
    auto found = replies_.find(requestType);
    if (found == replies_.end()) return std::nullopt;
    auto armed = found->second;
    replies_.erase(found);
    return armed;
}

void TransferFaults::breakNextDownload(Break kind, std::int64_t afterBytes, int times) {
    std::lock_guard lock(mutex_);
    download_ = Armed{{kind, afterBytes}, times};
}

void TransferFaults::breakNextChunk(Break kind, std::int64_t afterBytes, int times) {
    std::lock_guard lock(mutex_);
    chunk_ = Armed{{kind, afterBytes}, times};
}

std::optional<TransferFaults::ArmedBreak> TransferFaults::takeDownloadBreak() {
    std::lock_guard lock(mutex_);
    return takeOnce(download_);
}

std::optional<TransferFaults::ArmedBreak> TransferFaults::takeChunkBreak() {
    std::lock_guard lock(mutex_);
    return takeOnce(chunk_);
}

void TransferFaults::dropDownloadsAfter(std::optional<std::int64_t> fileBytes) {
    std::lock_guard lock(mutex_);
    dropAfter_ = fileBytes;
}

std::optional<std::int64_t> TransferFaults::downloadDropPoint(std::int64_t sentEnd) const {
    std::lock_guard lock(mutex_);
    // Reaching the point exactly is allowed: with a drop point of 1000, a reply ending at 1000
    // goes on, while one ending at 1001 must stop at 1000.
    if (!dropAfter_ || sentEnd <= *dropAfter_) return std::nullopt;
    return dropAfter_;
}

void TransferFaults::clear() {
    std::lock_guard lock(mutex_);
    replies_.clear();
    download_.reset();
    chunk_.reset();
    dropAfter_.reset();
}

void TransferFaults::release() {
    {
        std::lock_guard lock(mutex_);
        // A count, not a flag, so a release frees those already waiting without letting later
        // transfers through.
        ++releases_;
    }
    released_.notify_all();
}

bool TransferFaults::waitForRelease(const std::function<bool()>& stillWanted) {
    std::unique_lock lock(mutex_);
    const std::uint64_t heldAt = releases_;
    ++holding_;
    bool wanted = true;
    while (!stopping_ && releases_ == heldAt && wanted) {
        released_.wait_for(lock, kReleasePoll);
        // Runs with the mutex held, so the callback must not call back into this object's locking
        // members.
        wanted = stillWanted();
    }
    --holding_;
    return wanted && !stopping_;
}

int TransferFaults::holding() const {
    std::lock_guard lock(mutex_);
    return holding_;
}

}  // namespace velora::testserver
