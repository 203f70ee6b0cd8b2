#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "platform/net/FileOutputStream.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The file a request downloads into. The body goes to a temporary file beside
// the destination (and, when inflated as it arrives, the inflated bytes to a
// second one); once the reply is whole and successful the result is renamed
// over the destination, so the old file stays until the new one is complete.
// With resume allowed, a partial temporary file of an earlier attempt is
// continued only when the reply's "Content-Range" starts where it ends, and a
// 416 reply naming exactly its length completes it; otherwise it starts anew
// and the discarded handler hears how many partial bytes were given up.
// Owned by one request and used on its network thread under its lock;
// partialDownloadSize() may be read from any thread.
class TxDownloadFile {
public:
    // What the reply says, as far as the file is concerned.
    struct Reply {
        int statusCode = 0;
        DictRef headers;
        bool rangeRequested = false;  // the request asked for the rest of a partial file
        bool compressed = false;      // the body is gzip
        bool inflateAsReceived = false;
    };
    using DiscardedHandler = std::function<void(std::uint64_t partialBytes)>;

    const std::string& destinationPath() const { return destinationPath_; }
    void setDestinationPath(std::string path) { destinationPath_ = std::move(path); }
    const std::string& temporaryPath() const { return temporaryPath_; }
    void setTemporaryPath(std::string path) { temporaryPath_ = std::move(path); }
    const std::string& temporaryUncompressedPath() const { return temporaryUncompressedPath_; }
    bool allowResume() const { return allowResume_; }
    void setAllowResume(bool allow) { allowResume_ = allow; }
    void setDiscardedHandler(DiscardedHandler handler) { discardedHandler_ = std::move(handler); }
    // The request downloads to a file at all.
    bool isUsed() const { return !destinationPath_.empty(); }
    std::uint64_t partialDownloadSize() const { return partialDownloadSize_; }

    // Takes the size of the partial file to resume; an error when unreadable.
    ErrorRef measurePartialFile();
    bool isOpen() const { return fileStream_ != nullptr; }
    bool open(const Reply& reply);
    bool write(const std::uint8_t* bytes, std::size_t count, const std::optional<Bytes>& inflated);
    ErrorRef streamError() const;
    // The failure of a write or an open, naming the temporary file.
    ErrorRef writeFailure(ErrorRef reason) const;
    void closeStreams();
    // The reply ended: its file (inflated when the body is gzip) replaces the
    // destination, or the error says why not.
    ErrorRef finish(const Reply& reply);
    // The exchange stopped before its end: the partial file stays only for a resume.
    ErrorRef abandon();
    // The reply is a stored one whose body lies at `path`.
    void takeCachedFile(std::string path) { destinationPath_ = std::move(path); }

    static bool replyIsSuccessful(const Reply& reply);
    bool replyResumesPartialFile(const Reply& reply) const;
    bool replyCompletesPartialFile(const Reply& reply) const;

private:
    std::string destinationPath_;
    std::string temporaryPath_;
    std::string temporaryUncompressedPath_;
    bool allowResume_ = false;
    std::atomic<std::uint64_t> partialDownloadSize_{0};
    std::unique_ptr<FileOutputStream> fileStream_;
    std::unique_ptr<FileOutputStream> inflatedStream_;
    DiscardedHandler discardedHandler_;

    ErrorRef moveTemporaryFileIntoPlace();
    ErrorRef moveIntoPlace(const std::string& from) const;
    ErrorRef inflateIntoPlace(const Reply& reply);
};

}  // namespace velora::transport
