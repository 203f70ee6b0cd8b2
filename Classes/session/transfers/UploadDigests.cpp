/*
 * Digests files on a serial queue and hands the results back through the main run loop. The map in
 * running_ ties the two sides together: it holds a stop source for each request under way, and the
 * queued block and the posted turn both check that source's token. Calling a request off sets the
 * stop first and then forgets the entry.
 */
#include "Classes/session/transfers/UploadDigests.h"

#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

UploadDigests::UploadDigests() : queue_(platform::DispatchQueue::makeSerial("upload digests")) {}

UploadDigests::~UploadDigests() { cancelAll(); }

std::optional<UploadInfo::Digests> UploadDigests::of(const std::vector<std::string>& paths, std::stop_token stop) {
    UploadInfo::Digests digests;
    for (const std::string& path : paths) {
        auto digest = IClient::sharedInstance().md5FileEncode(path, stop);
        // Checked before the result is used, or a read that was cut short would be recorded as an
        // unreadable file.
        if (stop.stop_requested()) return std::nullopt;
        digests.push_back(digest.value_or(UploadInfo::kUnreadableMd5));
    }
    return digests;
}

void UploadDigests::digest(const void* request, std::vector<std::string> paths, Digested digested) {
    // Asking again with the same key stops the earlier round, so its digests are not delivered
    // beside the new ones.
    cancel(request);
    std::stop_source stop;
    (*running_)[request] = stop;
    // The block holds the map weakly and does not capture this object, which may be gone by the
    // time it runs.
    queue_->async([paths = std::move(paths), stop = stop.get_token(), digested = std::move(digested),
                   running = std::weak_ptr<Running>(running_), request]() mutable {
        auto digests = of(paths, stop);
        if (!digests) return;
        RunLoop::main().post([digests = std::move(*digests), stop, digested = std::move(digested), running, request] {
            // Called off after the reading ended, before this turn.
            const auto requests = running.lock();
            if (!requests || stop.stop_requested()) return;
            // Erased before the callback, so that isDigesting() is already false inside it and a
            // new digest() with the same key is not undone afterwards.
            requests->erase(request);
            digested(digests);
        });
    });
}

void UploadDigests::cancel(const void* request) {
    const auto found = running_->find(request);
    if (found == running_->end()) return;
    found->second.request_stop();
    running_->erase(found);
}

void UploadDigests::cancelAll() {
    for (auto& [request, stop] : *running_) stop.request_stop();
    running_->clear();
}

}  // namespace velora::app
