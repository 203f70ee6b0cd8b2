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
#include "transport/TxResumeValidators.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The file a request downloads into. The body goes to a temporary file beside
// the destination (and, when inflated as it arrives, the inflated bytes to a
// second one); once the reply is whole and successful the result is renamed
// over the destination, so the old file stays until the new one is complete.
// With resume allowed, a partial temporary file of an earlier attempt is
// continued only when the reply is a 206 whose "Content-Range" starts where
// it ends, of the same version (TxResumeValidators, whose "If-Range" the
// request sends), and a 416 reply naming exactly its length completes it; a
// whole reply (200) starts it anew, and the discarded handler hears how many
// partial bytes were given up. A 206 that does not continue it never becomes
// the file: the request fetches the whole file once more, or fails.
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
    // A partial file of an earlier attempt is continued.
    bool resumes() const { return allowResume_ && isUsed(); }
    std::uint64_t partialDownloadSize() const { return partialDownloadSize_; }

    // Takes the size (and the validators) of the partial file to resume; an
    // error when unreadable.
    ErrorRef measurePartialFile();
    // The "If-Range" of a resume: the partial file's version.
    std::optional<std::string> ifRangeValue() const { return validators_.ifRangeValue(); }
    // A 206 that is not the rest of the partial file (or that nobody asked for).
    bool replyIsStrayRange(const Reply& reply) const;
    // Whether the partial file may still be given up for one more request
    // of the whole file (only once).
    bool mayFetchWholeFileAgain() const { return !fetchedWholeFileAgain_; }
    // Gives the partial file up for a request of the whole file.
    ErrorRef discardPartialFileToFetchAgain();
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
    TxResumeValidators validators_;
    bool fetchedWholeFileAgain_ = false;

    ErrorRef removeTemporaryFile();
    ErrorRef moveTemporaryFileIntoPlace();
    ErrorRef moveIntoPlace(const std::string& from) const;
    ErrorRef inflateIntoPlace(const Reply& reply);
};

}  // namespace velora::transport
