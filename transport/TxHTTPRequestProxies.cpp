#include "platform/foundation/Text.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/net/ProxyDescription.h"
#include "platform/net/ProxyScriptEvaluator.h"
#include "platform/net/SystemProxySettings.h"
#include "transport/TxHTTPRequest.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Choosing the proxy of a request before its exchange opens: the caller's,
// the system's, or the answer of a proxy auto-configuration script that is
// fetched first (from a file or over HTTP) while the request waits.

namespace {

constexpr const char* kProxyInformationText = "Unable to obtain information on proxy servers needed for request";
constexpr std::size_t kPACReadPiece = 16384;

}  // namespace

bool TxHTTPRequest::configureProxies() {
    if (isPACFileRequest_ || !proxyHost_.empty() || proxyPort_ != 0) return true;
    if (PACurl_) {
        fetchPACFile();
        return false;
    }
    ArrayRef proxies = SystemProxySettings::copyProxiesForURL(*url_, SystemProxySettings::copySystemProxySettings());
    if (!proxies) {
        destroyReadStream();
        failWithError(TxHTTPRequestError::make(TxErrorBuildingRequest, kProxyInformationText));
        return false;
    }
    if (proxies->size() == 0) return true;
    DictRef first = proxies->get(0).dict();
    Value scriptAddress = first ? first->get(ProxyDescription::kCFProxyAutoConfigurationURLKey) : Value();
    if (scriptAddress.isString()) {
        PACurl_ = Url::parse(scriptAddress.string());
        fetchPACFile();
        return false;
    }
    takeProxyFromDescription(first);
    return true;
}

void TxHTTPRequest::takeProxyFromDescription(const DictRef& description) {
    if (!description) return;
    proxyHost_ = description->get(ProxyDescription::kCFProxyHostNameKey).stringValue();
    Value port = description->get(ProxyDescription::kCFProxyPortNumberKey);
    proxyPort_ = port ? port.intValue() : 0;
    proxyType_ = description->get(ProxyDescription::kCFProxyTypeKey).stringValue();
    if (proxyType_ == ProxyDescription::kCFProxyTypeNone) proxyHost_.clear();
}

void TxHTTPRequest::fetchPACFile() {
    std::string scheme = PACurl_ ? Text::lowercase(PACurl_->scheme()) : "";
    if (scheme == "file") readLocalPACFile();
    else if (scheme == "http" || scheme == "https") fetchPACFileOverHTTP();
    else startExchangeAfterDiscovery();
}

void TxHTTPRequest::startExchangeAfterDiscovery() {
    if (error() || isCancelled()) return;
    startRequest();
}

// The local script is read a piece per turn of the request's run loop.
void TxHTTPRequest::readLocalPACFile() {
    PACFileReadStream_ = std::make_shared<FileInputStream>(PACurl_->path());
    PACFileReadStream_->open();
    requestLoop_ = &RunLoop::current();
    std::weak_ptr<TxHTTPRequest> weak = self();
    PACReadTimer_ = requestLoop_->performAfter(
        seconds(timeOutSeconds_),
        [weak] {
            if (auto request = weak.lock()) request->timeOutPACRead();
        },
        {runLoopMode_});
    requestLoop_->post([weak] {
        if (auto request = weak.lock()) request->handlePACFileEvent(false);
    }, {runLoopMode_});
}

void TxHTTPRequest::timeOutPACRead() {
    handlePACFileEvent(true);
}

// One piece of the local script, or its end (`failed`: the read is given up).
void TxHTTPRequest::handlePACFileEvent(bool failed) {
    auto keep = self();
    Lock lock(cancelledLock_);
    if (!PACFileReadStream_) return;
    std::uint8_t buffer[kPACReadPiece];
    long count = failed ? -1 : PACFileReadStream_->read(buffer, sizeof buffer);
    if (count > 0) {
        if (!PACFileData_) PACFileData_ = Bytes();
        PACFileData_->insert(PACFileData_->end(), buffer, buffer + count);
        std::weak_ptr<TxHTTPRequest> weak = keep;
        requestLoop_->post([weak] {
            if (auto request = weak.lock()) request->handlePACFileEvent(false);
        }, {runLoopMode_});
        return;
    }
    if (PACReadTimer_) PACReadTimer_->invalidate();
    PACReadTimer_.reset();
    PACFileReadStream_->close();
    PACFileReadStream_.reset();
    if (count == 0 && PACFileData_) {
        auto script = TextEncoding::decode(*PACFileData_, "utf-8");
        if (!script) script = TextEncoding::decode(*PACFileData_, "iso-8859-1");
        runPACScript(script);
    }
    PACFileData_.reset();
    startExchangeAfterDiscovery();
}

void TxHTTPRequest::fetchPACFileOverHTTP() {
    auto scriptRequest = requestWithURL(PACurl_);
    scriptRequest->setIsPACFileRequest(true);
    scriptRequest->setTimeOutSeconds(timeOutSeconds_);
    if (isSynchronous_) {
        scriptRequest->startSynchronous();
        if (!scriptRequest->error()) runPACScript(scriptRequest->responseString());
        startExchangeAfterDiscovery();
        return;
    }
    PACFileRequest_ = scriptRequest;
    scriptRequest->setQueuePriority(kQueuePriorityHigh);
    std::weak_ptr<TxHTTPRequest> weakOwner = self();
    std::weak_ptr<TxHTTPRequest> weakScript = scriptRequest;
    auto finished = [weakOwner, weakScript] {
        auto owner = weakOwner.lock();
        auto script = weakScript.lock();
        if (owner && script) owner->finishedDownloadingPACFile(*script);
    };
    scriptRequest->setCompletionBlock(finished);
    scriptRequest->setFailedBlock(finished);
    scriptRequest->startAsynchronous();
    // The fetch needs a slot even when this request and three others fill the queue.
    std::lock_guard guard(TxConnectionPool::shared().lock());
    sharedQueue().setMaxConcurrentOperationCount(sharedQueue().maxConcurrentOperationCount() + 1);
}

void TxHTTPRequest::finishedDownloadingPACFile(TxHTTPRequest& scriptRequest) {
    Lock lock(cancelledLock_);
    if (PACFileRequest_.get() != &scriptRequest) return;
    if (!scriptRequest.error()) runPACScript(scriptRequest.responseString());
    {
        std::lock_guard guard(TxConnectionPool::shared().lock());
        sharedQueue().setMaxConcurrentOperationCount(sharedQueue().maxConcurrentOperationCount() - 1);
    }
    PACFileRequest_.reset();
    startExchangeAfterDiscovery();
}

void TxHTTPRequest::runPACScript(const std::optional<std::string>& script) {
    if (!script) return;
    ErrorRef evaluationError;
    ArrayRef proxies = ProxyScriptEvaluator::copyProxiesForAutoConfigurationScript(*script, *url_, &evaluationError);
    if (evaluationError || !proxies || proxies->size() == 0) return;
    takeProxyFromDescription(proxies->get(0).dict());
}

// The owner stopped while its script was on the way.
void TxHTTPRequest::stopPACDiscovery() {
    if (PACFileReadStream_) {
        if (PACReadTimer_) PACReadTimer_->invalidate();
        PACReadTimer_.reset();
        PACFileReadStream_->close();
        PACFileReadStream_.reset();
        PACFileData_.reset();
    }
    if (PACFileRequest_) {
        auto scriptRequest = std::move(PACFileRequest_);
        scriptRequest->clearDelegatesAndCancel();
        std::lock_guard guard(TxConnectionPool::shared().lock());
        sharedQueue().setMaxConcurrentOperationCount(sharedQueue().maxConcurrentOperationCount() - 1);
    }
}

void TxHTTPRequest::applyProxyToReadStream() {
    if (proxyHost_.empty() || proxyPort_ == 0) return;
    if (proxyType_.empty()) proxyType_ = ProxyDescription::kCFProxyTypeHTTP;
    if (proxyType_ != ProxyDescription::kCFProxyTypeSOCKS) readStream_->setHTTPProxy(proxyHost_, proxyPort_);
}

}  // namespace velora::transport
