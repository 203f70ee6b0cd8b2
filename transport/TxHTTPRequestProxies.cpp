/*
 * Decides how a request reaches its server before the exchange opens, and carries it across the
 * wait when a script must be fetched first. configureProxies asks proxy_ for the next step and
 * either lets the caller connect, fails the request or starts a fetch. A script comes from a local
 * file, read piece by piece on a run loop, or from a second request that runs inline or on the
 * shared queue. These paths meet in startExchangeAfterDiscovery, which restarts the owner. Late
 * callbacks are turned away by checks on proxy_ made under cancelledLock_.
 */
#include "transport/TxHTTPRequest.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Choosing the proxy of a request before its exchange opens; while a proxy
// auto-configuration script is fetched the request waits, and goes on once
// discovery is done (TxProxyDiscovery).

namespace {

constexpr const char* kProxyInformationText = "Unable to obtain information on proxy servers needed for request";

// The script fetch needs a slot even when its owner and three others fill the queue.
void widenSharedQueueBy(int slots) {
    // The count is read and written back under the pool's lock, so two requests adjusting it
    // together cannot lose a change: 4 becomes 5 for one fetch and returns to 4.
    std::lock_guard guard(TxConnectionPool::shared().lock());
    OperationQueue& queue = TxHTTPRequest::sharedQueue();
    queue.setMaxConcurrentOperationCount(queue.maxConcurrentOperationCount() + slots);
}

}  // namespace

// On false the caller must not open the exchange: the request has failed, is waiting, or was
// already restarted through startExchangeAfterDiscovery within this call.
bool TxHTTPRequest::configureProxies() {
    switch (proxy_.choose(*url_)) {
    case TxProxyDiscovery::Next::Connect: return true;
    case TxProxyDiscovery::Next::FetchScript: fetchPACFile(); return false;
    case TxProxyDiscovery::Next::Fail: break;
    }
    destroyReadStream();
    failWithError(TxHTTPRequestError::make(TxErrorBuildingRequest, kProxyInformationText));
    return false;
}

void TxHTTPRequest::fetchPACFile() {
    switch (proxy_.scriptSource()) {
    case TxProxyDiscovery::ScriptSource::LocalFile: readLocalPACFile(); break;
    case TxProxyDiscovery::ScriptSource::HTTP: fetchPACFileOverHTTP(); break;
    case TxProxyDiscovery::ScriptSource::None: startExchangeAfterDiscovery(); break;
    }
}

void TxHTTPRequest::startExchangeAfterDiscovery() {
    // The request may have failed or been cancelled while it waited, and must not be revived.
    if (error() || isCancelled()) return;
    startRequest();
}

// The local script is read a piece per turn of the request's run loop.
void TxHTTPRequest::readLocalPACFile() {
    proxy_.openLocalScript();
    requestLoop_ = &RunLoop::current();
    std::weak_ptr<TxHTTPRequest> weak = self();
    // This timer gives the read up once the request's timeout passes; the weak pointer keeps a
    // pending timer from prolonging the request's life.
    proxy_.setLocalReadTimer(requestLoop_->performAfter(
        seconds(options_.timeouts.timeOutSeconds),
        [weak] {
            if (auto request = weak.lock()) request->handlePACFileEvent(true);
        },
        {runLoopMode_}));
    requestLoop_->post([weak] {
        if (auto request = weak.lock()) request->handlePACFileEvent(false);
    }, {runLoopMode_});
}

// One piece of the local script, or its end (`failed`: the read is given up).
void TxHTTPRequest::handlePACFileEvent(bool failed) {
    auto keep = self();
    Lock lock(cancelledLock_);
    switch (proxy_.readLocalScriptPiece(failed, *url_)) {
    // A timer or posted turn that arrives after reading has ended stops here, so the exchange is
    // not started a second time.
    case TxProxyDiscovery::Piece::NotReading: return;
    case TxProxyDiscovery::Piece::More: {
        std::weak_ptr<TxHTTPRequest> weak = keep;
        requestLoop_->post([weak] {
            if (auto request = weak.lock()) request->handlePACFileEvent(false);
        }, {runLoopMode_});
        return;
    }
    case TxProxyDiscovery::Piece::Done: startExchangeAfterDiscovery(); return;
    }
}

void TxHTTPRequest::fetchPACFileOverHTTP() {
    auto scriptRequest = requestWithURL(options_.proxy.PACurl);
    scriptRequest->setIsPACFileRequest(true);
    scriptRequest->setTimeOutSeconds(options_.timeouts.timeOutSeconds);
    scriptRequest->setReplyTimeLimitSeconds(options_.timeouts.replyTimeLimitSeconds);
    scriptRequest->setMaxResponseDataLength(TxProxyDiscovery::kScriptSizeLimit);
    // A synchronous owner blocks on the script here, so it needs neither a queue slot nor
    // callbacks.
    if (isSynchronous_) {
        scriptRequest->startSynchronous();
        runFetchedPACScript(*scriptRequest);
        startExchangeAfterDiscovery();
        return;
    }
    scriptRequest->setQueuePriority(kQueuePriorityHigh);
    std::weak_ptr<TxHTTPRequest> weakOwner = self();
    // The script request stores this block, so a strong pointer to itself would form a cycle and
    // never be released.
    std::weak_ptr<TxHTTPRequest> weakScript = scriptRequest;
    auto finished = [weakOwner, weakScript] {
        auto owner = weakOwner.lock();
        auto script = weakScript.lock();
        if (owner && script) owner->finishedDownloadingPACFile(*script);
    };
    scriptRequest->setCompletionBlock(finished);
    scriptRequest->setFailedBlock(finished);
    // Held before the start, because finishedDownloadingPACFile ignores a script request that
    // proxy_ does not recognise.
    proxy_.holdScriptRequest(scriptRequest);
    scriptRequest->startAsynchronous();
    widenSharedQueueBy(1);
}

void TxHTTPRequest::stopPACDiscovery() {
    proxy_.stopReading();
    // Taking the script request out decides who gives the extra slot back: here, or in
    // finishedDownloadingPACFile.
    if (auto scriptRequest = proxy_.takeScriptRequest()) {
        scriptRequest->clearDelegatesAndCancel();
        widenSharedQueueBy(-1);
    }
}

void TxHTTPRequest::finishedDownloadingPACFile(TxHTTPRequest& scriptRequest) {
    Lock lock(cancelledLock_);
    if (!proxy_.isScriptRequest(scriptRequest)) return;
    runFetchedPACScript(scriptRequest);
    widenSharedQueueBy(-1);
    proxy_.takeScriptRequest();
    startExchangeAfterDiscovery();
}

// A failed fetch does not fail the owner: no script is run, and the callers start the exchange
// regardless.
void TxHTTPRequest::runFetchedPACScript(const TxHTTPRequest& scriptRequest) {
    const ErrorRef fetchError = scriptRequest.error();
    if (!fetchError) {
        proxy_.runScript(scriptRequest.responseString(), *url_);
    } else if (TxHTTPRequestError::isReplyTooLarge(fetchError)) {
        proxy_.noteScriptTooLarge();
    }
}

}  // namespace velora::transport
