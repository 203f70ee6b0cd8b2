#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Makes the MD5 digests of upload requests' files off the main thread, so
// that a large file's never holds the window: one request after the other,
// in the order asked, each request's digests handed to the main run loop as
// soon as they are made. A request called off while its digests are made
// stops at its next read and hands nothing over, and so does every request
// at cancelAll() and when the maker goes. The calls are made on the main
// thread; only the reading runs elsewhere.
class UploadDigests {
public:
    using Digested = std::function<void(UploadInfo::Digests md5Digests)>;

    UploadDigests();
    ~UploadDigests();
    UploadDigests(const UploadDigests&) = delete;
    UploadDigests& operator=(const UploadDigests&) = delete;

    // The digests of the files at `paths`, in order; a file that cannot be
    // read gets UploadInfo::kUnreadableMd5. Nothing when stopped. Any thread.
    static std::optional<UploadInfo::Digests> of(const std::vector<std::string>& paths, std::stop_token stop);

    // Starts the digests of the request's files (`request` names it for
    // cancel()); `digested` gets them on the main run loop.
    void digest(const void* request, std::vector<std::string> paths, Digested digested);
    bool isDigesting(const void* request) const { return running_->contains(request); }
    void cancel(const void* request);
    void cancelAll();

private:
    using Running = std::map<const void*, std::stop_source>;

    platform::DispatchQueueRef queue_;
    // The requests whose digests are asked for and not yet handed over.
    std::shared_ptr<Running> running_ = std::make_shared<Running>();
};

}  // namespace velora::app
