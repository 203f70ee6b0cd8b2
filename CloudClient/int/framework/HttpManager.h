#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/HttpProtocol.h"
#include "CloudClient/int/framework/HttpTransferProtocol.h"
#include "platform/foundation/OperationQueue.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxHTTPRequestDelegate.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The client library's only user of the transport. Plain requests run on an
// operation queue of their own, each within the configured time for its
// reply (Config::replyTimeLimitSeconds); downloads and upload chunks on the
// transport's shared queue, timed out only when idle. Every running request sits in one of three lists
// until the transport reports its end (on the main thread); the end is then
// handed to the receivers set with setReceivers() (the dispatcher): the reply
// text with the request type (or, for a record that spools its reply, the
// file the transport wrote it to), or the transfer id with the state; progress goes
// to the transfer receiver on the network thread. Receivers are not owned; an
// event with no receiver is dropped. Before a reply is handed on, the cookies of the
// portal sign-in replies ("GetCookie") and the multipart boundary of the
// message detail reply ("ResponseMessageBoundary") are published,
// synchronously; reply header names are matched without regard to case.
// Posting may happen on any thread.
class HttpManager : public TxHTTPRequestDelegate, public std::enable_shared_from_this<HttpManager> {
public:
    static constexpr const char* kBusinessType = "BusinessType";
    static constexpr const char* kUniquenessID = "uniquenessID";
    static constexpr const char* kCookieNotification = "GetCookie";
    static constexpr const char* kBoundaryNotification = "ResponseMessageBoundary";
    static constexpr const char* kMultipartRelated = "multipart/related";
    static constexpr const char* kBoundaryParameter = "boundary=\"";
    static constexpr const char* kHeaderTrace = "#UploadTrack# Header Info: %@";
    static constexpr const char* kDownloadProgressTrace = "#FileTransferTrack# DownloadProgress: {---%@---}";
    static constexpr const char* kUploadProgressTrace = "#FileTransferTrack# UploadProgress: {---%@---}";
    static constexpr int kLoginTolvanType = 1000;
    static constexpr int kKeepActiveType = 1002;
    static constexpr int kMessageDetailType = 4002;
    static constexpr const char* kReplyFile = "ReplyFile";
    // A spooled reply past this is too large to read (a folder of some
    // 1.4 million entries): a hostile endless one does not fill the disk.
    static constexpr std::uint64_t kLargestSpooledReply = 1ull << 30;

    static HttpManager& getInstance();

    void setReceivers(std::weak_ptr<HttpProtocol> replies, std::weak_ptr<HttpTransferProtocol> transfers);

    void postHttpRequest(const std::shared_ptr<HttpParam>& hp);
    // TransferFields kFileID, kSavePath, kDownUrl: a resumable download into
    // the save path.
    void addHttpDownFileRequest(const DictRef& dict);
    // TransferFields kUpTaskID, kUpUrl, kUpData (whose bytes are moved out
    // into the request body) and the chunk's header dictionary. Any thread.
    void addHttpUpLoadFileRequest(const DictRef& dict, const DictRef& header);
    // Cancels the first download, else the first upload, of that transfer id.
    void stopFileDownOrUp(const std::string& transferID);
    void cancleAllRequest();

    // The end and the progress only: the transport then does not wake the
    // main thread to tell of a start or a reply head that nobody reads.
    bool respondsToSelector(const std::string& selector) const override;
    void requestFinished(TxHTTPRequest& request) override;
    void requestFailed(TxHTTPRequest& request) override;
    // On the transport's network thread; straight on to the dispatcher there.
    void requestDownProgress(TxHTTPRequest& request, float progress) override;
    void requestUpProgress(TxHTTPRequest& request, float progress) override;
    void removeRequest(TxHTTPRequest& request, int state);

    // The boundary a multipart/related content type announces, if any.
    static std::optional<std::string> boundaryOf(const std::string& contentType);

private:
    HttpManager();

    OperationQueue requestQueue_;
    std::mutex listsMutex_;
    std::mutex receiversMutex_;
    std::weak_ptr<HttpProtocol> replyReceiver_;
    std::weak_ptr<HttpTransferProtocol> transferReceiver_;
    std::vector<TxHTTPRequestRef> requestList_;
    std::vector<TxHTTPRequestRef> downFileRequestList_;
    std::vector<TxHTTPRequestRef> upLoadFileRequestList_;

    std::shared_ptr<HttpProtocol> replyReceiver();
    std::shared_ptr<HttpTransferProtocol> transferReceiver();
    void track(std::vector<TxHTTPRequestRef>& list, const TxHTTPRequestRef& request);
    TxHTTPRequestRef firstTransfer(const std::vector<TxHTTPRequestRef>& list, const std::string& transferID);
    void routeReply(TxHTTPRequest& request, int state);
    void routeSpooledReply(TxHTTPRequest& request, int type, int state, const std::string& path);
    void publishSideChannels(TxHTTPRequest& request, int type);
    void forget(TxHTTPRequest& request);
};

}  // namespace velora::cloud
