/*
 * Turns request records and transfer dictionaries into transport requests and sorts out how they
 * end. Posting tags a request's user info with a business type or a transfer id, puts the request
 * on a list and starts it. Finish and failure both pass through removeRequest(), which routes by
 * that tag and then drops the request from its list. One mutex guards the lists and another the
 * receivers; neither is held while a request is cancelled or a receiver is called. Set the
 * receivers before posting.
 */
#include "CloudClient/int/framework/HttpManager.h"

#include <algorithm>
#include <utility>

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "CloudClient/int/framework/ITransferProtocol.h"
#include "CloudClient/int/framework/LogMask.h"
#include "CloudClient/int/framework/TransferFields.h"
#include "CloudClient/int/framework/ZNotification.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/foundation/Url.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "transport/TxHTTPRequestError.h"
#include "transport/TxTemporaryFiles.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr std::size_t kInitialCapacity = 4;
constexpr const char* kUploadMethod = "POST";
// Client and server errors: the exchange ended, the request did not succeed.
constexpr int kFirstRefusalStatus = 400;

TxHTTPRequestRef makeRequest(const std::string& url) {
    return TxHTTPRequest::requestWithURL(Url::parse(url));
}

Bytes utf8Bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

void useFixedProxyIfTriggered(TxHTTPRequest& request, const std::string& url) {
    const Config& config = Config::getInstance();
    const OptionalText trigger = config.strFixedProxyTrigger();
    // An empty trigger has to be ruled out, because every address starts with the empty string and
    // all plain requests would then go through the proxy.
    if (!trigger || trigger->empty() || !url.starts_with(*trigger)) return;
    request.setProxyDomain(config.strFixedProxyDomain().value_or(""));
    request.setProxyHost(config.strFixedProxyHost().value_or(""));
    request.setProxyPort(config.fixedProxyPort());
}

// Moved out, not copied: a chunk is large, and a copy would delay its sending.
Bytes takeChunkBytes(Dict& transfer) {
    return transfer.take(TransferFields::kUpData).takeData();
}

std::string transferIDOf(const TxHTTPRequest& request) {
    DictRef info = request.userInfo();
    return info ? info->get(HttpManager::kUniquenessID).stringValue() : std::string();
}

}  // namespace

HttpManager& HttpManager::getInstance() {
    // The pointer is never freed, so the manager is not destroyed during process exit. A shared
    // pointer must own it, because shared_from_this() hands it to requests as their delegate.
    static std::shared_ptr<HttpManager>* instance = new std::shared_ptr<HttpManager>(new HttpManager);
    return **instance;
}

void HttpManager::setReceivers(std::weak_ptr<HttpProtocol> replies, std::weak_ptr<HttpTransferProtocol> transfers) {
    std::lock_guard lock(receiversMutex_);
    replyReceiver_ = std::move(replies);
    transferReceiver_ = std::move(transfers);
}

std::shared_ptr<HttpProtocol> HttpManager::replyReceiver() {
    std::lock_guard lock(receiversMutex_);
    // The caller gets a strong reference, so the receiver cannot be destroyed during the call that
    // follows, which runs without the lock. Null means that the receiver was never set or is gone.
    return replyReceiver_.lock();
}

std::shared_ptr<HttpTransferProtocol> HttpManager::transferReceiver() {
    std::lock_guard lock(receiversMutex_);
    return transferReceiver_.lock();
}

HttpManager::HttpManager() {
    requestList_.reserve(kInitialCapacity);
    downFileRequestList_.reserve(kInitialCapacity);
    upLoadFileRequestList_.reserve(kInitialCapacity);
}

void HttpManager::track(std::vector<TxHTTPRequestRef>& list, const TxHTTPRequestRef& request) {
    std::lock_guard lock(listsMutex_);
    list.push_back(request);
}

void HttpManager::postHttpRequest(const std::shared_ptr<HttpParam>& hp) {
    const std::string url = hp->strUrl().value_or("");
    ZZLOG_INFO("hp.strUrl = %@", LogMask::url(url));
    ZZLOG_INFO("hp.strBody = %@", LogMask::body(hp->strBody()));
    ZZLOG_INFO("hp.strMethod = %@", hp->strMethod() ? Value(*hp->strMethod()) : Value());
    auto request = makeRequest(url);
    useFixedProxyIfTriggered(*request, url);
    // An unset or empty method, like a time-out of zero or less, leaves the transport's own
    // default in force.
    if (hp->strMethod() && !hp->strMethod()->empty()) request->setRequestMethod(*hp->strMethod());
    if (hp->timeout() > 0) request->setTimeOutSeconds(hp->timeout());
    request->setReplyTimeLimitSeconds(Config::getInstance().replyTimeLimitSeconds());
    if (hp->dictHead()) {
        for (const auto& [key, value] : *hp->dictHead()) {
            ZZLOG_INFO("key = %@, value = %@", key, LogMask::field(key, value));
            request->addRequestHeader(key, value.stringValue());
        }
    }
    if (hp->strBody() && !hp->strBody()->empty()) request->appendPostData(utf8Bytes(*hp->strBody()));
    // A business type without a transfer id is how routeReply() later recognises a plain request.
    auto info = Dict::make({{kBusinessType, hp->type()}});
    if (hp->spoolsReply()) {
        // Each spooled reply gets a file of its own, so replies running side by side cannot
        // overwrite one another. The path also goes into the user info, where routeReply() and
        // cancleAllRequest() look for it.
        const std::string replyFile = TxTemporaryFiles::uniqueTemporaryPath();
        request->setDownloadDestinationPath(replyFile);
        request->setMaxFileDataLength(kLargestSpooledReply);
        info->set(kReplyFile, replyFile);
    }
    request->setUserInfo(info);
    // Tracked before it is queued: a request that ended at once could otherwise reach forget()
    // before it was on the list, and then stay there.
    track(requestList_, request);
    request->setDelegate(shared_from_this());
    requestQueue_.addOperation(request);
}

void HttpManager::addHttpDownFileRequest(const DictRef& dict) {
    const std::string savePath = dict->get(TransferFields::kSavePath).stringValue();
    auto request = makeRequest(dict->get(TransferFields::kDownUrl).stringValue());
    request->setIsShowProgress(true);
    request->setUserInfo(Dict::make({{kUniquenessID, dict->get(TransferFields::kFileID).stringValue()}}));
    // The partial file's name comes from the save path, so a later download to the same save path
    // can find what an earlier one left and resume from there.
    request->setTemporaryFileDownloadPath(format(TransferFields::kPartialPathFormat, savePath));
    request->setDownloadDestinationPath(savePath);
    request->setAllowResumeForFileDownloads(true);
    request->setDelegate(shared_from_this());
    track(downFileRequestList_, request);
    request->startAsynchronous();
}

void HttpManager::addHttpUpLoadFileRequest(const DictRef& dict, const DictRef& header) {
    ClientLog::trace(format(kHeaderTrace, LogMask::value(header)));
    const std::string url = dict->get(TransferFields::kUpUrl).stringValue();
    auto request = makeRequest(url);
    request->setUserInfo(Dict::make({{kUniquenessID, dict->get(TransferFields::kUpTaskID).stringValue()}}));
    // Only the names in kChunkHeaders are sent; other entries of the header dictionary are not.
    for (const char* name : TransferFields::kChunkHeaders) {
        request->addRequestHeader(name, header->get(name).stringValue());
    }
    request->setRequestMethod(kUploadMethod);
    request->setIsShowProgress(true);
    request->setIsUpLoad(true);
    // This takes the bytes out of the caller's dictionary, so a retry needs them put in again. The
    // size is read before the body takes the buffer, since a moved-from buffer no longer tells it.
    Bytes data = takeChunkBytes(*dict);
    const std::size_t size = data.size();
    request->setPostBody(std::move(data));
    ZZLOG_INFO("strUrl = %@  data size = %d", LogMask::url(url), size);
    ZZLOG_INFO("hdic = %@", LogMask::value(header));
    request->setDelegate(shared_from_this());
    request->setShouldAttemptPersistentConnection(true);
    track(upLoadFileRequestList_, request);
    request->startAsynchronous();
}

// The caller must hold listsMutex_. New requests are appended, so with duplicate ids the one
// tracked earliest is found; no match gives null.
TxHTTPRequestRef HttpManager::firstTransfer(const std::vector<TxHTTPRequestRef>& list,
                                            const std::string& transferID) {
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const auto& request) { return transferIDOf(*request) == transferID; });
    return found == list.end() ? nullptr : *found;
}

void HttpManager::stopFileDownOrUp(const std::string& transferID) {
    TxHTTPRequestRef request;
    {
        // The lock covers the search only. The shared pointer keeps the request alive afterwards,
        // and a cancel that reported the end on this thread would block in forget() if the lock
        // were still held.
        std::lock_guard lock(listsMutex_);
        request = firstTransfer(downFileRequestList_, transferID);
        if (!request) request = firstTransfer(upLoadFileRequestList_, transferID);
    }
    if (!request) return;
    ZZLOG_INFO("stop kUniquenessID = %@ down", transferID);
    request->cancel();
}

void HttpManager::cancleAllRequest() {
    std::vector<TxHTTPRequestRef> requests;
    {
        // Their ends are never reported, so nothing else would take them off the lists.
        std::lock_guard lock(listsMutex_);
        requests = std::exchange(requestList_, {});
        requests.insert(requests.end(), downFileRequestList_.begin(), downFileRequestList_.end());
        downFileRequestList_.clear();
    }
    for (const auto& request : requests) {
        request->cancel();
        request->clearDelegatesAndCancel();
        // With its delegate cleared, the request no longer reaches routeSpooledReply(), so its
        // reply file is removed here.
        if (DictRef info = request->userInfo(); info && info->contains(kReplyFile)) {
            TxTemporaryFiles::removeFileAtPath(info->get(kReplyFile).stringValue(), nullptr);
        }
    }
}

bool HttpManager::respondsToSelector(const std::string& selector) const {
    // A delegate callback overridden in this class must also be named here, or the transport is
    // told that it is not wanted.
    return selector == kRequestFinished || selector == kRequestFailed || selector == kDownProgress ||
           selector == kUpProgress;
}

void HttpManager::requestFinished(TxHTTPRequest& request) {
    // A chunk the server refused has not arrived: reported as done, the queue
    // would count a file that the cloud does not hold.
    const bool refused = request.isUpLoad() && request.responseStatusCode() >= kFirstRefusalStatus;
    // Only uploads are judged by status: a chunk answered 403 is reported as failed, one answered
    // 200 as done. A plain reply with status 500 still goes on as done, with its body for the
    // receiver to read.
    removeRequest(request, refused ? ITransferProtocol::kTransferFailed : ITransferProtocol::kTransferDone);
}

void HttpManager::requestFailed(TxHTTPRequest& request) {
    const ErrorRef& error = request.error();
    // A full disk and an oversized reply keep states of their own, so that the receiver can tell
    // them from other errors, which all become kTransferFailed.
    const int state = TxHTTPRequestError::isOutOfSpace(error)     ? ITransferProtocol::kTransferOutOfSpace
                      : TxHTTPRequestError::isReplyTooLarge(error) ? ICloudProtocolUI::kReplyTooLarge
                                                                   : ITransferProtocol::kTransferFailed;
    removeRequest(request, state);
}

void HttpManager::requestDownProgress(TxHTTPRequest& request, float progress) {
    ClientLog::trace(format(kDownloadProgressTrace, Value(progress)));
    if (auto receiver = transferReceiver()) receiver->httpFileProgress(transferIDOf(request), progress);
}

void HttpManager::requestUpProgress(TxHTTPRequest& request, float progress) {
    ClientLog::trace(format(kUploadProgressTrace, Value(progress)));
    if (auto receiver = transferReceiver()) receiver->httpFileProgress(transferIDOf(request), progress);
}

void HttpManager::removeRequest(TxHTTPRequest& request, int state) {
    // Routing comes first because it still reads the request. forget() may release the last
    // reference to it, so nothing may touch the request afterwards.
    routeReply(request, state);
    forget(request);
}

void HttpManager::routeReply(TxHTTPRequest& request, int state) {
    DictRef info = request.userInfo();
    // A transfer id marks a download or an upload chunk: the receiver gets only the id and the
    // state, and no side channel is published.
    if (info && info->contains(kUniquenessID)) {
        const std::string transferID = info->get(kUniquenessID).stringValue();
        if (auto receiver = transferReceiver()) receiver->httpFileReponse(transferID, state);
        ZZLOG_INFO("request requestFinished state = %d strFileID = %@", state, transferID);
        return;
    }
    // A request without user info counts as type 0, which publishes nothing.
    const int type = info ? info->get(kBusinessType).intValue() : 0;
    publishSideChannels(request, type);
    if (info && info->contains(kReplyFile)) {
        routeSpooledReply(request, type, state, info->get(kReplyFile).stringValue());
    } else if (auto receiver = replyReceiver()) {
        // Nothing reads the body after the dispatcher.
        receiver->httpMangagerResponse(request.takeResponseString(), type, state);
    }
    ZZLOG_INFO("request requestFinished state = %d kBusinessType = %d", state, type);
}

void HttpManager::routeSpooledReply(TxHTTPRequest& request, int type, int state, const std::string& path) {
    const auto charset = TextEncoding::charsetOfStringEncoding(request.responseEncoding());
    auto reply = std::make_shared<SpooledReply>(path, charset.value_or(""));
    if (auto receiver = replyReceiver()) receiver->httpMangagerSpooledResponse(std::move(reply), type, state);
}

void HttpManager::publishSideChannels(TxHTTPRequest& request, int type) {
    if (type == kLoginTolvanType || type == kKeepActiveType) {
        const auto cookies = HTTPHeaderFields::value(request.responseHeaders(), HTTPHeaderNames::kSetCookie);
        // A reply without cookies still sends the notification, with an empty value, so observers
        // must be ready for that.
        const Value published = cookies ? Value(*cookies) : Value();
        ZNotification::sharedInstance().notify(kCookieNotification, nullptr,
                                               Dict::make({{kCookieNotification, published}}));
    } else if (type == kMessageDetailType) {
        const auto contentType = HTTPHeaderFields::value(request.responseHeaders(), HTTPHeaderNames::kContentType);
        // Unlike missing cookies, a missing boundary sends no notification at all.
        if (auto boundary = boundaryOf(contentType.value_or(""))) {
            ZNotification::sharedInstance().notify(kBoundaryNotification, nullptr,
                                                   Dict::make({{kBoundaryNotification, *boundary}}));
        }
    }
}

void HttpManager::forget(TxHTTPRequest& request) {
    std::lock_guard lock(listsMutex_);
    const std::pair<std::vector<TxHTTPRequestRef>*, const char*> lists[] = {
        {&requestList_, "requestList_ removeObject"},
        {&downFileRequestList_, "downFileRequestList_ removeObject"},
        {&upLoadFileRequestList_, "upLoadFileRequestList_ removeObject"},
    };
    for (const auto& [list, logLine] : lists) {
        // Matched by address, since the callbacks pass a reference and ids may repeat. A request
        // sits on one list only, so the search ends at the first hit; one that cancleAllRequest()
        // has already taken off is simply not found.
        auto found = std::find_if(list->begin(), list->end(), [&](const auto& held) { return held.get() == &request; });
        if (found == list->end()) continue;
        list->erase(found);
        ZZLOG_INFO(logLine);
        return;
    }
}

std::optional<std::string> HttpManager::boundaryOf(const std::string& contentType) {
    // Both searches are exact and case-sensitive, and the boundary must stand in double quotes;
    // without a closing quote there is no result.
    if (contentType.find(kMultipartRelated) == std::string::npos) return std::nullopt;
    const auto parameter = contentType.find(kBoundaryParameter);
    if (parameter == std::string::npos) return std::nullopt;
    // For multipart/related; boundary="abc" the parameter is found at 19 and its text is 10 long,
    // so the value starts at 29, the closing quote is at 32 and the three characters abc are
    // returned. An empty pair of quotes gives an empty boundary, which still counts as found.
    const auto start = parameter + std::string_view(kBoundaryParameter).size();
    const auto end = contentType.find('"', start);
    if (end == std::string::npos) return std::nullopt;
    return contentType.substr(start, end - start);
}

}  // namespace velora::cloud
