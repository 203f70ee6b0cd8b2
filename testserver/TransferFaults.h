#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// Fault switches of the transfer requests, for tests. Each switch is armed
// for the next request it matches and used up by that request, except the
// download drop point, which stays until switched off. A reply fault
// answers in place of the disk, which does not see the request. A broken
// transfer stops after the given number of bytes of its body: it drops the
// connection there (a chunk gets no reply), or holds until release() and
// then goes on. Every member may be called from any
// thread; a held transfer waits on the thread that serves it.
class TransferFaults {
public:
    // The request types of the transfer requests, by the client's numbering.
    static constexpr int kUploadRequest = 5000;
    static constexpr int kUploadStateRequest = 5001;
    static constexpr int kDeleteUploadRequest = 5002;
    static constexpr int kDownloadRequest = 5003;
    static constexpr int kFaultCode = 9999;

    enum class ReplyFault { Garbage, ErrorCode, Http500, Busy, TokenTimeout };
    enum class Break { Close, Hold };
    struct ArmedReply {
        ReplyFault fault = ReplyFault::Garbage;
        int code = kFaultCode;
    };
    struct ArmedBreak {
        Break kind = Break::Close;
        std::int64_t afterBytes = 0;
    };

    TransferFaults() = default;
    TransferFaults(const TransferFaults&) = delete;
    TransferFaults& operator=(const TransferFaults&) = delete;
    // Wakes every held transfer for good.
    ~TransferFaults();

    // The request type of a request root element, or none for another request.
    static std::optional<int> requestType(const std::string& rootName);

    // `code` is the result code of ReplyFault::ErrorCode.
    void failNextReply(int requestType, ReplyFault fault, int code = kFaultCode);
    std::optional<ArmedReply> takeReplyFault(int requestType);

    // The next `times` transfers break alike (the client's transport sends a
    // request once more on a fresh connection when one drops).
    void breakNextDownload(Break kind, std::int64_t afterBytes, int times = 1);
    void breakNextChunk(Break kind, std::int64_t afterBytes, int times = 1);
    std::optional<ArmedBreak> takeDownloadBreak();
    std::optional<ArmedBreak> takeChunkBreak();

    // Every download reply that reaches `fileBytes` of its file sends up to
    // there and ends the connection, as a dropped network would, until
    // switched off with nothing.
    void dropDownloadsAfter(std::optional<std::int64_t> fileBytes);
    // Where a reply sending its file up to `sentEnd` must stop; none to go on.
    std::optional<std::int64_t> downloadDropPoint(std::int64_t sentEnd) const;

    // Disarms every switch not used yet, and the drop point.
    void clear();
    // Lets every transfer held so far go on.
    void release();
    // Lets every held transfer go, and every later one at once: a server that
    // stops must not wait on a transfer that arrives after the last release.
    void stopHolding();
    // Blocks until release(), polling `stillWanted`; false when it answered
    // false or the switches are going away.
    bool waitForRelease(const std::function<bool()>& stillWanted);
    // Transfers waiting for release() now.
    int holding() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<int, ArmedReply> replies_;
    struct Armed {
        ArmedBreak broken;
        int times = 0;
    };
    std::optional<Armed> download_;
    std::optional<Armed> chunk_;
    std::optional<std::int64_t> dropAfter_;
    std::uint64_t releases_ = 0;
    int holding_ = 0;
    bool stopping_ = false;
};

}  // namespace velora::testserver
