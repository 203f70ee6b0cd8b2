/*
 * Drives one HTTP exchange from its start to its final report. main builds the body, the headers
 * and the message, tries the cache and opens a stream; stream events then arrive in
 * handleNetworkEvent on the loop that started the request, while a repeating timer checks
 * time-outs, throttling and progress. The reply's head decides between the stored reply, a
 * challenge, a redirect and the body, and the end of the stream leads to a report or a further
 * attempt. These steps hold cancelledLock_, which they take again in nested calls, so it has to be
 * recursive. Reports hop to the main thread and keep the request alive until they have run.
 */
#include "transport/TxHTTPRequest.h"

#include <pthread.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "formats/codec/Base64Codec.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoopThread.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/StreamError.h"
#include "transport/TxDefaultCache.h"
#include "transport/TxTemporaryFiles.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr double kStatusTimerInterval = 0.25;
constexpr int kMaxConcurrentRequests = 4;
constexpr std::size_t kLargeReadBuffer = 262144;
constexpr std::size_t kMediumReadBuffer = 65536;
constexpr std::size_t kSmallReadBuffer = 16384;
constexpr double kBodyTimeOutFactor = 1.5;
constexpr std::uint64_t kEmptyGzipStreamLength = 20;

// A reply goes to the main thread, and the request that follows it (the next
// chunk of an upload) comes back within about a hundred microseconds: the
// network thread polls that long instead of paying a wake-up each time. On two
// cores the polling would hold the core the main thread needs.
Duration networkThreadSpin() {
    // hardware_concurrency answers 0 when the count is unknown, which also selects no polling.
    return std::thread::hardware_concurrency() > 2 ? std::chrono::microseconds(200) : Duration::zero();
}

// The process's network thread, made on first use. A forked child has none
// of its parent's threads: it makes its own.
struct NetworkThread {
    std::mutex mutex;
    RunLoopThread* thread = nullptr;  // outlives every static
};

NetworkThread& networkThread() {
    // Never freed, so the fork handlers cannot meet a destroyed mutex at exit. The handlers are
    // registered once, by the initialiser.
    static NetworkThread* shared = [] {
        auto* made = new NetworkThread();
        // Held across the fork, so that the child's copy is consistent.
        pthread_atfork([] { networkThread().mutex.lock(); }, [] { networkThread().mutex.unlock(); },
                       [] {
                           // Dropped and not deleted, as the thread behind it does not exist in
                           // the child. The next call of threadForRequest makes a new one.
                           networkThread().thread = nullptr;
                           networkThread().mutex.unlock();
                       });
        return made;
    }();
    return *shared;
}

// One lock for all requests: handleStreamComplete holds it while it settles counts, progress and
// files, so two requests never do that at once.
std::recursive_mutex& progressUpdateLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Picks out the errors of a connection the peer has closed, for which handleStreamError makes one
// more attempt on a new connection. A null error is not a drop.
bool isDroppedConnection(const ErrorRef& error) {
    if (!error) return false;
    if (error->domain() == StreamError::kPOSIXDomain) {
        return error->code() == StreamError::kNotConnected || error->code() == StreamError::kBrokenPipe;
    }
    return error->domain() == StreamError::kCFNetworkDomain && error->code() == StreamError::kConnectionLost;
}

}  // namespace

// ---- Creation and class settings

TxHTTPRequest::TxHTTPRequest(std::optional<Url> url)
    : url_(std::move(url)),
      reports_(*this),
      proxy_(options_.proxy),
      progress_(*this, reports_, body_, [this](Block work) { performOnMainThread(std::move(work)); }),
      redirects_(options_.redirects),
      cache_(TxDefaultCache::cache()) {
    // A partial file that the reply does not continue no longer counts towards the download.
    download_.setDiscardedHandler(
        [this](std::uint64_t partialBytes) { incrementDownloadSizeBy(-static_cast<std::int64_t>(partialBytes)); });
}

// self() is already null here, so whatever cancelLoad tries to report is dropped in
// performOnMainThread.
TxHTTPRequest::~TxHTTPRequest() {
    if (statusTimer_) statusTimer_->invalidate();
    cancelLoad();
}

TxHTTPRequestRef TxHTTPRequest::requestWithURL(std::optional<Url> url) {
    return std::make_shared<TxHTTPRequest>(std::move(url));
}

TxHTTPRequestRef TxHTTPRequest::requestWithURLUsingCache(std::optional<Url> url, std::shared_ptr<TxCacheDelegate> cache,
                                                         std::int32_t cachePolicy) {
    auto request = requestWithURL(std::move(url));
    request->setDownloadCache(std::move(cache));
    request->setCachePolicy(cachePolicy);
    return request;
}

// Null while the request is being destroyed: nothing is reported then.
TxHTTPRequestRef TxHTTPRequest::self() { return std::static_pointer_cast<TxHTTPRequest>(weak_from_this().lock()); }

RunLoop& TxHTTPRequest::threadForRequest() {
    NetworkThread& network = networkThread();
    // Covers the check and the creation together, so two first callers cannot make two threads.
    std::lock_guard lock(network.mutex);
    if (!network.thread) network.thread = new RunLoopThread("TxNetworkThread", networkThreadSpin());
    return network.thread->runLoop();
}

OperationQueue& TxHTTPRequest::sharedQueue() {
    static OperationQueue* queue = [] {
        // Stays allocated for the life of the process. startAsynchronous adds to it; synchronous
        // requests bypass it and do not count towards its limit.
        auto* shared = new OperationQueue();
        shared->setMaxConcurrentOperationCount(kMaxConcurrentRequests);
        return shared;
    }();
    return *queue;
}

bool TxHTTPRequest::isNetworkInUse() { return TxConnectionPool::shared().isNetworkInUse(); }

void TxHTTPRequest::setShouldUpdateNetworkActivityIndicator(bool update) {
    TxConnectionPool::shared().setShouldUpdateNetworkActivityIndicator(update);
}

bool TxHTTPRequest::removeFileAtPath(const std::string& path, ErrorRef* error) {
    return TxTemporaryFiles::removeFileAtPath(path, error);
}

std::string TxHTTPRequest::base64forData(const Bytes& data) {
    return Base64Codec::stringByEncodingData(data).value_or("");
}

std::optional<Date> TxHTTPRequest::dateFromRFC1123String(const std::string& text) {
    return DateFormatter::dateFromRFC1123String(text);
}

// Judges by the extension alone, not by the content. "Photo.JPG" gives ".JPG", then "jpg" and so
// image/jpeg; a missing or unlisted extension gives application/octet-stream.
std::optional<std::string> TxHTTPRequest::mimeTypeForFileAtPath(const std::string& path) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"txt", "text/plain"},      {"html", "text/html"},        {"htm", "text/html"},
        {"xml", "text/xml"},        {"css", "text/css"},          {"js", "application/javascript"},
        {"json", "application/json"}, {"pdf", "application/pdf"}, {"zip", "application/zip"},
        {"gz", "application/x-gzip"}, {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},
        {"png", "image/png"},       {"gif", "image/gif"},         {"bmp", "image/bmp"},
        {"tif", "image/tiff"},      {"tiff", "image/tiff"},       {"mp3", "audio/mpeg"},
        {"m4a", "audio/mp4"},       {"wav", "audio/x-wav"},       {"aac", "audio/aac"},
        {"mp4", "video/mp4"},       {"m4v", "video/x-m4v"},       {"mov", "video/quicktime"},
        {"3gp", "video/3gpp"},      {"doc", "application/msword"}, {"xls", "application/vnd.ms-excel"},
        {"ppt", "application/vnd.ms-powerpoint"}, {"rtf", "text/rtf"}, {"epub", "application/epub+zip"},
    };
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return std::nullopt;
    std::string extension = Text::lowercase(std::filesystem::path(path).extension().string());
    if (!extension.empty()) extension.erase(0, 1);
    for (const auto& [name, type] : kTypes) {
        if (extension == name) return type;
    }
    return "application/octet-stream";
}

// Takes over settings but no results: the error, the reply and the byte counts stay behind, so the
// copy can be started as a fresh request. userInfo_ is copied deeply, so a change to one does not
// show in the other.
TxHTTPRequestRef TxHTTPRequest::copy() const {
    Lock lock(cancelledLock_);
    auto other = requestWithURL(url_);
    copySharedSettingsTo(*other);
    reports_.copyTo(other->reports_);
    other->requestMethod_ = requestMethod_;
    body_.copyTo(other->body_);
    other->download_.setDestinationPath(download_.destinationPath());
    other->download_.setTemporaryPath(download_.temporaryPath());
    other->response_.setDefaultEncoding(response_.defaultEncoding());
    other->download_.setAllowResume(download_.allowResume());
    other->userInfo_ = userInfo_ ? userInfo_->deepCopy() : nullptr;
    other->tag_ = tag_;
    other->progress_.setUploadProgressDelegate(progress_.uploadProgressDelegate());
    other->progress_.setDownloadProgressDelegate(progress_.downloadProgressDelegate());
    other->progress_.setShouldResetDownloadProgress(progress_.shouldResetDownloadProgress());
    other->progress_.setShouldResetUploadProgress(progress_.shouldResetUploadProgress());
    other->progress_.setShowAccurateProgress(progress_.showAccurateProgress());
    return other;
}

TxHTTPRequestRef TxHTTPRequest::HEADRequest() const {
    Lock lock(cancelledLock_);
    auto head = requestWithURL(url_);
    copySharedSettingsTo(*head);
    // This link makes the new request a helper of this one: it copies the headers from here,
    // builds no body, does not report success and passes its failure on. shared_from_this requires
    // that a shared_ptr already owns this request.
    head->mainRequest_ = std::static_pointer_cast<TxHTTPRequest>(std::const_pointer_cast<Operation>(shared_from_this()));
    head->requestMethod_ = "HEAD";
    // It follows redirects whatever its main request does.
    head->options_.redirects.shouldRedirect = TxRedirectOptions().shouldRedirect;
    return head;
}

// What a copy and a HEAD request both take over: headers, cookies,
// credentials and the options.
void TxHTTPRequest::copySharedSettingsTo(TxHTTPRequest& other) const {
    headers_.copyTo(other.headers_);
    credentials_.copySettingsTo(other.credentials_);
    other.options_ = options_;
}

// ---- Locked accessors

std::optional<Url> TxHTTPRequest::url() const {
    Lock lock(cancelledLock_);
    return url_;
}

// Setting the same URL again changes nothing, so a built message and a pending redirect survive. A
// different URL drops the message, the redirect state and the authentication objects made for the
// old one.
void TxHTTPRequest::setURL(std::optional<Url> url) {
    Lock lock(cancelledLock_);
    if (url == url_) return;
    url_ = std::move(url);
    request_.reset();
    redirects_.clear();
    credentials_.releaseAuthenticationObjects();
}

std::optional<Url> TxHTTPRequest::originalURL() const {
    Lock lock(cancelledLock_);
    return originalURL_;
}

std::string TxHTTPRequest::requestMethod() const {
    Lock lock(cancelledLock_);
    return requestMethod_;
}

void TxHTTPRequest::setRequestMethod(const std::string& method) {
    Lock lock(cancelledLock_);
    requestMethod_ = method;
    // This only ever switches persistent connections off: going back to GET later does not switch
    // them on again. buildPostBody gets the same effect when it turns a request into a POST.
    if (method == "POST" || method == "PUT" || !body_.isEmpty()) {
        options_.connection.shouldAttemptPersistentConnection = false;
    }
}

bool TxHTTPRequest::isCancelled() const {
    Lock lock(cancelledLock_);
    return cancelled_;
}

ErrorRef TxHTTPRequest::error() const {
    // A lock of its own, held briefly, so a caller on another thread need not wait for a network
    // step that holds cancelledLock_.
    std::lock_guard guard(propertyLock_);
    return error_;
}

DictRef TxHTTPRequest::userInfo() const {
    std::lock_guard guard(propertyLock_);
    return userInfo_;
}

void TxHTTPRequest::setUserInfo(DictRef userInfo) {
    std::lock_guard guard(propertyLock_);
    userInfo_ = std::move(userInfo);
}

TxProgressReporter::Counts TxHTTPRequest::progressCounts() const {
    // Filled by position, so the order must match the fields of Counts.
    return {responseHeaders() != nullptr, redirects_.needsRedirect(), complete_, cancelled_, contentLength(),
            totalBytesRead(), partialDownloadSize(), totalBytesSent_, lastBytesSent_, postLength()};
}

// ---- Starting and stopping

void TxHTTPRequest::start() {
    // Set before the post, so observers see the operation executing at once and not only when the
    // network thread gets to it.
    inProgress_ = true;
    didChangeExecuting();
    auto request = self();
    threadForRequest().post([request] { request->main(); });
}

void TxHTTPRequest::startAsynchronous() { sharedQueue().addOperation(self()); }

// Runs the whole exchange on the caller's thread: main puts the stream and the timer on the
// caller's loop, which is then turned until complete_ is set. A request that is already cancelled
// or complete is not started.
void TxHTTPRequest::startSynchronous() {
    auto keep = self();
    RunLoop& loop = RunLoop::current();
    {
        Lock lock(cancelledLock_);
        isSynchronous_ = true;
        // Has to be set before main runs, since startRequest schedules the stream and the timer in
        // this mode.
        runLoopMode_ = kSynchronousRunLoopMode;
        inProgress_ = true;
        synchronousCallerLoop_ = &loop;
    }
    if (!isCancelled() && !complete_) {
        main();
        while (!complete_) loop.runOnce(runLoopMode_);
    }
    Lock lock(cancelledLock_);
    synchronousCallerLoop_ = nullptr;
    inProgress_ = false;
}

// Only posts the work, so isCancelled may still be false when this returns.
void TxHTTPRequest::cancel() {
    auto request = self();
    threadForRequest().post([request] { request->cancelOnRequestThread(); });
}

void TxHTTPRequest::cancelOnRequestThread() {
    Lock lock(cancelledLock_);
    if (handCancelToSynchronousCaller()) return;
    // A redirect waiting for the delegate's confirmation can still be cancelled.
    if (cancelled_ || (complete_ && !redirects_.needsRedirect())) return;
    // Has to come before cancelled_ is set: failWithError returns early for a cancelled request,
    // and the cancellation would then be neither recorded nor reported.
    failWithError(TxHTTPRequestError::cancelledError());
    complete_ = true;
    // complete_ is true by now, so a file download only has its streams closed and is not
    // abandoned.
    cancelLoad();
    cancelled_ = true;
    didChangeCancelled();
}

// A synchronous request's stream lives on its caller's loop, so its
// cancellation must run there too; the hop happens under cancelledLock, which
// startSynchronous also holds while it enters and leaves that loop.
bool TxHTTPRequest::handCancelToSynchronousCaller() {
    RunLoop* caller = synchronousCallerLoop_;
    // When the posted call runs, the caller's loop is the current one, so it falls through and
    // cancels instead of posting itself again.
    if (!caller || caller == &RunLoop::current()) return false;
    auto request = self();
    caller->post([request] { request->cancelOnRequestThread(); }, {kSynchronousRunLoopMode, RunLoop::kCommonModes});
    return true;
}

void TxHTTPRequest::clearDelegatesAndCancel() {
    {
        Lock lock(cancelledLock_);
        // Cleared before the cancel is posted, so the failure it causes reaches no delegate.
        reports_.clear();
        // Reports already on their way find no receiver.
        progress_.setUploadProgressDelegate({});
        progress_.setDownloadProgressDelegate({});
        progress_.releaseBlocksOnMainThread(redirects_.takeRedirectedBlock());
    }
    cancel();
}

// ---- Main routine and building

void TxHTTPRequest::main() {
    auto keep = self();
    Lock lock(cancelledLock_);
    // An exception thrown while the request is built or started becomes its error and does not
    // escape into the run loop. Later stream events do not pass through here.
    try {
        runMain();
    } catch (const std::exception& exception) {
        failWithError(TxHTTPRequestError::unhandledException(exception));
    }
}

// The order matters. The body comes before the message because it can change the method and adds
// Content-Length, and the headers must be final before copyInto, since later changes would not
// reach the message. A step that fails records an error, which is checked before the next one
// builds on it.
void TxHTTPRequest::runMain() {
    std::weak_ptr<TxHTTPRequest> weak = self();
    // Weak, so that a pending background task does not keep the request alive.
    backgroundTask_.begin([weak] {
        if (auto request = weak.lock()) request->cancel();
    });
    if (error()) {
        complete_ = true;
        markAsFinished();
        return;
    }
    complete_ = false;
    cache_.setDidUseCachedResponse(false);
    if (!url_) {
        failWithError(TxHTTPRequestError::badURLError());
        return;
    }
    auto main = mainRequest();
    if (!main) buildPostBody();
    if (error()) return;
    cache_.forgetUnlessGet(requestMethod_);
    const char* version = options_.connection.useHTTPVersionOne ? HTTPMessage::kVersion1_0 : HTTPMessage::kVersion1_1;
    request_ = HTTPMessage::makeRequest(requestMethod_, *url_, version);
    // A HEAD helper copies the main request's headers, so these must be built first. The main
    // request may be in use on another thread, hence its own lock.
    if (main) main->buildRequestHeadersLocked();
    buildRequestHeaders();
    if (error()) return;
    withholdCredentialsFromAnotherOrigin();
    // If the cache does not answer, this adds validators to headers_, which is why it must run
    // before copyInto.
    if (answerFromCacheAtStart()) return;
    applyAuthorizationHeader();
    headers_.copyInto(*request_);
    applyStoredCredentialsBeforeChallenge();
    if (configureProxies()) startRequest();
}

void TxHTTPRequest::addRequestHeader(const std::string& name, const std::string& value) {
    headers_.add(name, value);
}

void TxHTTPRequest::appendPostData(const Bytes& data) { body_.append(data); }

void TxHTTPRequest::appendPostDataFromFile(const std::string& path) { body_.appendContentsOfFile(path); }

// Does nothing once the body is built, so Content-Length is not added twice. A GET with a body of
// 12 bytes leaves here as a POST with Content-Length 12; a POST with no body gets a length of 0.
void TxHTTPRequest::buildPostBody() {
    if (body_.isBuilt()) return;
    if (ErrorRef buildError = body_.build()) {
        failWithError(buildError);
        return;
    }
    if (postLength() > 0) {
        if (requestMethod_ == "GET" || requestMethod_ == "DELETE" || requestMethod_ == "HEAD") setRequestMethod("POST");
        addRequestHeader(HTTPHeaderNames::kContentLength, format("%llu", static_cast<unsigned long long>(postLength())));
    } else if (requestMethod_ == "POST" || requestMethod_ == "PUT") {
        // Without it a server reads a body until the connection closes.
        addRequestHeader(HTTPHeaderNames::kContentLength, "0");
    }
}

void TxHTTPRequest::buildRequestHeadersLocked() {
    Lock lock(cancelledLock_);
    buildRequestHeaders();
}

void TxHTTPRequest::buildRequestHeaders() {
    if (headers_.isBuilt()) return;
    // Marked before the work is done. When a HEAD helper has already had the main request build
    // its headers, that request's own run returns above and adds nothing twice.
    headers_.markBuilt();
    if (auto main = mainRequest()) {
        copyRequestHeadersOf(*main);
        return;
    }
    headers_.addBuiltFields({url_, options_.response.allowCompressedResponse, body_.shouldCompress()});
    // Measured first, because the range depends on it: with 1000 bytes on disk, only what follows
    // them is asked for.
    updatePartialDownloadSize();
    headers_.addRange(partialDownloadSize(), download_.ifRangeValue());
}

// A HEAD request made for another asks exactly what that request will ask.
void TxHTTPRequest::copyRequestHeadersOf(const TxHTTPRequest& main) {
    // Callers hold the helper's lock and take the main request's second. reportFailureOf keeps the
    // same order; reversing it in one place could deadlock.
    Lock lock(main.cancelledLock_);
    const DictRef& fields = main.headers_.fields();
    if (!fields) return;
    for (const auto& [name, value] : *fields) addRequestHeader(name, value.stringValue());
}

void TxHTTPRequest::keepResponseCookies(const HTTPMessage& head) {
    auto cookies = HTTPCookie::cookiesFromResponse(head, *url_);
    response_.setCookies(cookies);
    headers_.keepReplyCookies(cookies);
}

void TxHTTPRequest::updatePartialDownloadSize() {
    if (ErrorRef measureError = download_.measurePartialFile()) failWithError(measureError);
}

// ---- The exchange

void TxHTTPRequest::resetReplyState() {
    downloadComplete_ = false;
    complete_ = false;
    progress_.forgetBytesRead();
    // Set on the first attempt only, so a retry or a redirect does not overwrite it.
    if (!originalURL_) originalURL_ = url_;
    // The new attempt sends the body from its start, so what the last one added to the upload
    // progress is taken back before the count is cleared.
    if (lastBytesSent_ > 0) removeUploadProgressSoFar();
    lastBytesSent_ = 0;
    const std::uint64_t limit = options_.response.maxResponseDataLength;
    // This limit applies only to a body kept in memory. Files have their own limit, checked in
    // writeToDownloadFile.
    response_.limitKeptBody(keepsBodyInMemory() ? std::optional(limit) : std::nullopt);
    response_.reset(downloadsToFile(), acceptsGzip());
}

// Only a reply encoding the request said it accepts is decoded.
bool TxHTTPRequest::acceptsGzip() const {
    // Read from the message itself, so an Accept-Encoding header set by the caller counts as well.
    // Without a message nothing is accepted.
    auto accepted = request_ ? request_->headerFieldValue(HTTPHeaderNames::kAcceptEncoding) : std::nullopt;
    return accepted && Text::lowercase(*accepted).find(kContentEncodingGzip) != std::string::npos;
}

// Each attempt asks only for what the partial file still lacks, of the
// version it holds: an earlier attempt may have added to it.
void TxHTTPRequest::askForRestOfPartialFile() {
    if (!download_.resumes()) return;
    // If the first attempt began with 1000 bytes and stored 500 more, the size is now 1500 and the
    // new range starts there.
    updatePartialDownloadSize();
    // The old fields go first: with no partial file left none are set again, and a stale range
    // would fetch only a part of the file.
    request_->removeHeaderField(HTTPHeaderNames::kRange);
    request_->removeHeaderField(HTTPHeaderNames::kIfRange);
    if (partialDownloadSize() == 0) return;
    request_->setHeaderFieldValue(HTTPHeaderNames::kRange, TxRequestHeaders::rangeValue(partialDownloadSize()));
    if (auto ifRange = download_.ifRangeValue()) request_->setHeaderFieldValue(HTTPHeaderNames::kIfRange, *ifRange);
}

// Opens one attempt, the first or a repeated one, and needs request_ to be ready. Certificates and
// proxy settings are applied to the stream before it is opened. The answer arrives later, through
// handleNetworkEvent.
void TxHTTPRequest::startRequest() {
    if (isCancelled()) return;
    // Each hop wakes the main thread, here while the request is about to send.
    if (reports_.hearsStart()) performOnMainThread([this] { reportStarted(); });
    resetReplyState();
    if (!connection_.create(request_, body_.makeReadStream(self()))) {
        failWithError(TxHTTPRequestError::make(TxErrorBuildingRequest, TxHTTPRequestError::kCreateReadStreamText));
        return;
    }
    const HTTPReadStreamRef& stream = connection_.readStream();
    if (HTTPMessage::isSecure(*url_)) {
        stream->setValidatesCertificateChain(options_.certificates.validatesSecureCertificate);
        const TxCertificateOptions& certificates = options_.certificates;
        stream->setClientCertificates(certificates.clientCertificateIdentity, certificates.clientCertificates);
    }
    proxy_.applyTo(*stream);
    // The network thread's loop or, for a synchronous request, the loop of its caller.
    requestLoop_ = &RunLoop::current();
    HTTPReadStreamRef previousStream =
        connection_.choosePooledConnection(*url_, options_.connection.shouldAttemptPersistentConnection);
    // With no bandwidth to spare the stream is opened unscheduled; performThrottling, run from the
    // timer, can schedule it later.
    if (budget().mayScheduleReadStream()) scheduleReadStream();
    bool opened = stream->open();
    // The stream that used the connection before stays open until the new one has opened. If both
    // are the same stream it must not be closed.
    if (previousStream && previousStream != stream) previousStream->close();
    if (!opened) {
        // Marked first, so that failWithError does not keep this connection for reuse.
        connection_.setCanBeReused(false);
        destroyReadStream();
        failWithError(TxHTTPRequestError::make(TxErrorBuildingRequest, TxHTTPRequestError::kStartConnectionText));
        return;
    }
    // A HEAD helper measures on behalf of its main request and must not reset the progress.
    if (!mainRequest()) progress_.reset(progressCounts());
    lastActivityTime_ = Clock::current().now();
    // This stays fixed for the attempt and serves the limit on the whole reply, while
    // lastActivityTime_ moves on with the traffic and serves the idle time-out.
    exchangeStartTime_ = lastActivityTime_;
    auto request = self();
    // The timer's strong reference keeps the request alive during the exchange, so a path that
    // ends the request has to clear the timer to let it go.
    setStatusTimer(requestLoop_->addTimer(seconds(kStatusTimerInterval), true,
                                          [request](Timer&) { request->updateStatus(); }, {runLoopMode_}));
}

void TxHTTPRequest::scheduleReadStream() {
    // Weak, because the request owns the stream through connection_ and a strong capture in the
    // handler would form a cycle.
    std::weak_ptr<TxHTTPRequest> weak = self();
    auto handler = [weak](int event) {
        if (auto request = weak.lock()) request->handleNetworkEvent(event);
    };
    // The idle clock restarts here, so time spent unscheduled is not held against the peer.
    if (connection_.schedule(*requestLoop_, runLoopMode_, handler)) lastActivityTime_ = Clock::current().now();
}

void TxHTTPRequest::handleNetworkEvent(int event) {
    // Handling an event can clear the timer, which may hold the last other reference to the
    // request.
    auto keep = self();
    {
        Lock lock(cancelledLock_);
        if (complete_ || cancelled_) return;
        if (event == HTTPReadStream::kHasBytesAvailable) handleBytesAvailable();
        if (event == HTTPReadStream::kEndEncountered) handleStreamComplete();
        if (event == HTTPReadStream::kErrorOccurred) handleStreamError();
        // Comes after the handling, since the bytes just counted may have used up the bandwidth.
        performThrottling();
    }
    // Runs with the lock released, after the old exchange has been settled.
    redirectAfterExchangeIfNeeded();
}

void TxHTTPRequest::handleBytesAvailable() {
    // False means the stored reply took over or the reply was refused, so there is no body to read
    // from this stream.
    if (!responseHeaders() && !readResponseHeaders()) return;
    const HTTPReadStreamRef& stream = connection_.readStream();
    // Reading the head may have ended the request or removed the stream, and the event may have
    // brought nothing beyond the head.
    if (complete_ || !stream || !stream->hasBytesAvailable()) return;
    const std::uint64_t length = contentLength();
    // A length of 100000 is above 65536 but not above 262144, so 65536 is chosen. A length of 0
    // gives the smallest size.
    std::size_t bufferSize = length > kLargeReadBuffer    ? kLargeReadBuffer
                             : length > kMediumReadBuffer ? kMediumReadBuffer
                                                          : kSmallReadBuffer;
    std::uint8_t buffer[kLargeReadBuffer];
    long count = stream->read(buffer, budget().throttledReadSize(bufferSize));
    if (count < 0) {
        handleStreamError();
        return;
    }
    if (count > 0) storeReceivedBytes(buffer, static_cast<std::size_t>(count));
}

void TxHTTPRequest::storeReceivedBytes(const std::uint8_t* bytes, std::size_t count) {
    std::optional<Bytes> inflated;
    // Decoding comes first; the bytes then go to just one place: the delegate, the file or memory.
    // inflated is empty when there is no decoded form to pass on.
    if (ErrorRef inflateError = response_.receive(bytes, count, inflated)) {
        failWithError(inflateError);
        return;
    }
    lastActivityTime_ = Clock::current().now();
    // Counts the bytes as they came over the network, not their inflated size.
    incrementBandwidthUsedInLastSecond(count);
    // The body of a redirect is not part of the file being resumed.
    if (redirects_.needsRedirect() && download_.allowResume()) return;
    if (reports_.delegateReceivesData()) {
        // bytes points into a stack buffer of handleBytesAvailable, which is gone when the main
        // thread runs the report, so the report carries its own copy.
        Bytes data = inflated ? std::move(*inflated) : Bytes(bytes, bytes + count);
        performOnMainThread([this, data = std::move(data)] { reports_.receivedData(data); });
    } else if (downloadsToFile()) {
        writeToDownloadFile(bytes, count, inflated);
    } else if (ErrorRef tooLarge = response_.keep(bytes, count, inflated)) {
        failWithError(tooLarge);
    }
}

TxDownloadFile::Reply TxHTTPRequest::downloadReply() const {
    const bool compressed = isResponseCompressed();
    return {responseStatusCode(), responseHeaders(),
            request_ && request_->headerFieldValue(HTTPHeaderNames::kRange).has_value(), compressed,
            compressed && !shouldWaitToInflateCompressedResponses()};
}

bool TxHTTPRequest::openDownloadFile() { return download_.open(downloadReply()); }

void TxHTTPRequest::writeToDownloadFile(const std::uint8_t* bytes, std::size_t count, const std::optional<Bytes>& inflated) {
    // A reply that is not a success is not the file: the partial file stays as it was.
    if (!response_.isSuccessful()) return;
    // A limit of 0 means no limit.
    const std::uint64_t limit = options_.response.maxFileDataLength;
    if (limit > 0 && totalBytesRead() > limit) {
        // Called while complete_ is still false, so the download is abandoned. After
        // failWithError, which sets complete_, only its streams would be closed.
        cancelLoad();
        failWithError(TxHTTPRequestError::fileReplyTooLarge(limit));
        return;
    }
    // The file is opened with the first bytes of a successful reply and not earlier, so an error
    // page never touches it.
    if ((download_.isOpen() || openDownloadFile()) && download_.write(bytes, count, inflated)) return;
    // Fetched before cancelLoad closes or abandons the streams it comes from.
    ErrorRef streamError = download_.streamError();
    cancelLoad();
    failWithError(download_.writeFailure(streamError));
}

// Answers false when something else has taken over the exchange and the caller must leave the
// stream alone. True also covers a head that is not complete yet.
bool TxHTTPRequest::readResponseHeaders() {
    // Cleared for each head, so that a challenge already answered is not taken for a new one.
    credentials_.authenticationNeeded = TxAuthNeededNone;
    HTTPMessageRef head = readStream() ? readStream()->responseHeader() : nullptr;
    if (!head || !head->isHeaderComplete()) return true;
    DictRef headers = response_.takeHead(*head);
    if (answerFromCacheAfterHeaders()) return false;
    if (downloadsToFile() && !reports_.delegateReceivesData() && download_.replyIsStrayRange(downloadReply())) {
        refuseStrayRange();
        return false;
    }
    if (responseStatusCode() == 401) credentials_.authenticationNeeded = TxAuthNeededServer;
    if (responseStatusCode() == 407) credentials_.authenticationNeeded = TxAuthNeededProxy;
    if (credentials_.authenticationNeeded != TxAuthNeededNone) credentials_.challengeReply = head;
    storeAcceptedBasicCredentials();
    response_.readEncoding(headers);
    keepResponseCookies(*head);
    // The length of a redirect describes its own body and says nothing about the download.
    if (!willRedirect()) readContentLength(headers);
    if (options_.connection.shouldAttemptPersistentConnection) {
        connection_.setCanBeReused(TxConnectionPool::replyAllowsReuse(
            head->version(), HTTPHeaderFields::value(headers, HTTPHeaderNames::kConnection),
            HTTPHeaderFields::value(headers, HTTPHeaderNames::kKeepAlive),
            options_.connection.persistentConnectionTimeoutSeconds));
    }
    if (reports_.hearsResponseHeaders()) {
        // The report runs later on another thread, so it gets headers of its own.
        DictRef copy = headers->deepCopy();
        performOnMainThread([this, copy] { reportReceivedResponseHeaders(copy); });
    }
    return true;
}

// A 206 that does not continue the partial file never becomes the file: the
// partial file is given up and the whole file fetched once more, or the
// request fails.
void TxHTTPRequest::refuseStrayRange() {
    const bool fetchAgain = download_.mayFetchWholeFileAgain();
    connection_.setCanBeReused(false);
    // While this is set, cancelLoad leaves the upload files in place, as the next attempt needs
    // them.
    willRetryRequest_ = fetchAgain;
    cancelLoad();
    willRetryRequest_ = false;
    if (!fetchAgain) {
        failWithError(TxHTTPRequestError::connectionFailure(StreamError::cfNetwork(
            StreamError::kBadServerResponse, "The server answered with a part of the file that was not asked for.")));
        return;
    }
    if (ErrorRef discardError = download_.discardPartialFileToFetchAgain()) {
        failWithError(discardError);
        return;
    }
    connection_.abandon(true);
    // Without these two fields the server is asked for the whole file.
    request_->removeHeaderField(HTTPHeaderNames::kRange);
    request_->removeHeaderField(HTTPHeaderNames::kIfRange);
    startRequest();
}

// A HEAD request made for a main request measures the download for it, so
// the length and the download size go to the main request.
void TxHTTPRequest::readContentLength(const DictRef& headers) {
    auto main = mainRequest();
    TxHTTPRequest& target = main ? *main : *this;
    const bool countsDownload = progress_.showAccurateProgress() && progress_.shouldResetDownloadProgress();
    std::optional<std::uint64_t> length = TxResponse::announcedLength(headers);
    // A compressed HEAD reply may announce its empty gzip stream, not the download.
    const bool lengthIsEmptyGzip =
        main && options_.response.allowCompressedResponse && length == kEmptyGzipStreamLength;
    if (length && !(countsDownload && lengthIsEmptyGzip)) {
        target.response_.setContentLength(*length);
        if (countsDownload) {
            // The announced length covers only the rest of a resumed file: 4000 announced and 1000
            // on disk add 5000. If the reply does not continue the file, the handler set in the
            // constructor takes the partial bytes off again.
            target.incrementDownloadSizeBy(static_cast<std::int64_t>(*length + target.partialDownloadSize()));
        }
    } else if (countsDownload) {
        // Without a usable length the download counts as one step, reported at the end.
        target.progress_.setShowAccurateProgress(false);
        target.incrementDownloadSizeBy(1);
    }
}

// Settles a reply that was read to its end, then goes one of three ways: it answers a challenge,
// leaves a redirect to be followed after the lock is released, or reports the result and finishes.
void TxHTTPRequest::handleStreamComplete() {
    setStatusTimer(nullptr);
    downloadComplete_ = true;
    // A reply without a body may end with no bytes event before it, so the head is read here if
    // that has not happened.
    if (!responseHeaders() && !readResponseHeaders()) return;
    ErrorRef fileError;
    {
        std::lock_guard progress(progressUpdateLock());
        lastBytesSent_ = totalBytesSent_.load();
        // Body bytes may have gone out since the last timer tick, so the count is read once more
        // before the stream is destroyed.
        if (readStream()) totalBytesSent_ = readStream()->requestBytesWrittenCount();
        complete_ = true;
        // With no announced length, the number of bytes read becomes the length, so the progress
        // has a total to end on.
        if (contentLength() == 0) response_.setContentLength(totalBytesRead());
        updateProgressIndicators();
        body_.releaseReadStream();
        fileError = response_.finishInflating();
        if (credentials_.authenticationNeeded == TxAuthNeededNone) {
            // A redirect sends the body again (307) or drops it once the redirected request ends.
            if (!redirects_.needsRedirect()) removeUploadFilesIfOwned();
            if (downloadsToFile() && !fileError && !redirects_.needsRedirect()) fileError = download_.finish(downloadReply());
            // Runs after the download file is finished, and not at all if inflating or finishing
            // failed, so a broken body is not stored.
            if (!fileError) cache_.store(*this);
        }
    }
    connection_.release(options_.connection.persistentConnectionTimeoutSeconds);
    // A challenge is answered on the same message; its reply is not reported.
    if (credentials_.authenticationNeeded != TxAuthNeededNone) {
        attemptToApplyCredentialsAndResume();
        return;
    }
    destroyReadStream();
    if (redirects_.needsRedirect()) return;
    if (fileError) failWithError(fileError);
    else requestFinished();
    markAsFinished();
}

void TxHTTPRequest::handleStreamError() {
    // Read before cancelLoad, which destroys the stream.
    ErrorRef streamError = readStream() ? readStream()->error() : nullptr;
    if (error()) {
        cancelLoad();
    } else {
        if (isDroppedConnection(streamError) && retryUsingNewConnection()) return;
        cancelLoad();
        failWithError(TxHTTPRequestError::connectionFailure(streamError));
    }
    checkRequestStatus();
}

bool TxHTTPRequest::retryUsingNewConnection() {
    // The count is shared with the time-out retries, so after one retry of either kind a dropped
    // connection fails the request.
    if (retryCount_ != 0) return false;
    willRetryRequest_ = true;
    cancelLoad();
    willRetryRequest_ = false;
    connection_.abandon(true);
    ++retryCount_;
    askForRestOfPartialFile();
    startRequest();
    return true;
}

// Stops the load and settles what was received, guided by flags the callers set beforehand.
// complete_ decides whether received data is kept or given up, so setting it before or after this
// call makes a difference.
void TxHTTPRequest::cancelLoad() {
    stopPACDiscovery();
    destroyReadStream();
    body_.releaseReadStream();
    if (!downloadsToFile()) {
        if (!complete_) response_.discardBody();
    } else if (complete_) {
        download_.closeStreams();
    } else if (ErrorRef removeError = download_.abandon()) {
        failWithError(removeError);
    }
    // The upload files are needed again for a retry or for the answer to a challenge, so they stay
    // in both cases.
    if (!willRetryRequest_ && credentials_.authenticationNeeded == TxAuthNeededNone) removeUploadFilesIfOwned();
}

void TxHTTPRequest::removeUploadFilesIfOwned() {
    if (ErrorRef removeError = body_.removeOwnedFiles()) failWithError(removeError);
}

// Called after each event and on the timer's ticks. An unscheduled stream delivers no events, so
// it is the timer that brings it back.
void TxHTTPRequest::performThrottling() {
    if (!readStream()) return;
    switch (budget().adviceForReadStream()) {
    case TxBandwidthBudget::StreamAdvice::Schedule: scheduleReadStream(); break;
    case TxBandwidthBudget::StreamAdvice::Unschedule: unscheduleReadStream(); break;
    case TxBandwidthBudget::StreamAdvice::Keep: break;
    }
}

// ---- Status timer and time-outs

void TxHTTPRequest::setStatusTimer(TimerRef timer) {
    if (statusTimer_ && statusTimer_ != timer) statusTimer_->invalidate();
    statusTimer_ = std::move(timer);
}

void TxHTTPRequest::updateStatus() {
    checkRequestStatus();
    // Catches a request that has ended while its timer was still set.
    if (!inProgress_) setStatusTimer(nullptr);
}

void TxHTTPRequest::checkRequestStatus() {
    auto keep = self();
    Lock lock(cancelledLock_);
    if (cancelled_ || complete_) return;
    performThrottling();
    if (shouldTimeOut()) {
        // With a setting of 2, the first and second time-outs start the request again and the
        // third one fails it. A retry after a dropped connection uses up one of these.
        if (retryCount_ < options_.timeouts.numberOfTimesToRetryOnTimeout) {
            retryAfterTimeOut();
            return;
        }
        // failWithError comes first here and sets complete_, so cancelLoad closes the download
        // streams but does not abandon the file.
        failWithError(TxHTTPRequestError::timedOutError());
        cancelLoad();
        complete_ = true;
        return;
    }
    if (!readStream()) return;
    if (postLength() > 0) {
        lastBytesSent_ = totalBytesSent_.load();
        totalBytesSent_ = readStream()->requestBytesWrittenCount();
        // Sent bytes count as activity, so a long upload is not timed out while the reply has yet
        // to begin.
        if (totalBytesSent_ > lastBytesSent_) {
            lastActivityTime_ = Clock::current().now();
            incrementBandwidthUsedInLastSecond(totalBytesSent_ - lastBytesSent_);
        }
    }
    updateProgressIndicators();
}

bool TxHTTPRequest::shouldTimeOut() const {
    if (!readStream() || !lastActivityTime_) return false;
    // A peer that trickles its reply keeps the request active, not alive.
    if (exceededReplyTimeLimit()) return true;
    // An unscheduled stream is idle because of throttling and not because of the peer. A setting
    // of 0 or less turns the idle time-out off.
    if (!connection_.isScheduled() || options_.timeouts.timeOutSeconds <= 0) return false;
    double idle = toSeconds(Clock::current().now() - *lastActivityTime_);
    if (idle <= options_.timeouts.timeOutSeconds) return false;
    // With a time-out of 10 seconds and 12 seconds idle, a request without a body ends here, as
    // does one that has sent more than the upload buffer holds. Any other upload may idle for 15
    // seconds.
    if (postLength() == 0 || (uploadBufferSize() > 0 && totalBytesSent_ > uploadBufferSize())) return true;
    return idle > kBodyTimeOutFactor * options_.timeouts.timeOutSeconds;
}

// Measured from the start of the current attempt, so a retry gets the full time again. A setting
// of 0 or less turns the limit off.
bool TxHTTPRequest::exceededReplyTimeLimit() const {
    return options_.timeouts.replyTimeLimitSeconds > 0 && exchangeStartTime_ &&
           toSeconds(Clock::current().now() - *exchangeStartTime_) > options_.timeouts.replyTimeLimitSeconds;
}

void TxHTTPRequest::retryAfterTimeOut() {
    ++retryCount_;
    unscheduleReadStream();
    // The stalled connection is given up, so its socket does not stay open in the pool.
    connection_.abandon(true);
    connection_.close();
    // The streams are closed before the partial file is measured for the new range.
    download_.closeStreams();
    askForRestOfPartialFile();
    startRequest();
}

// ---- Failure, finish and reports

void TxHTTPRequest::failWithError(const ErrorRef& failure) {
    complete_ = true;
    if (failure && failure->code() != TxErrorAuthentication && failure->code() != TxErrorTooManyRedirects) {
        connection_.abandon(false);
        destroyReadStream();
    }
    if (connection_.canBeReused()) connection_.keepFor(options_.connection.persistentConnectionTimeoutSeconds);
    if (isCancelled() || error()) return;
    if (answerFromCacheOnFailure()) return;
    {
        // The lock must be free again before the report: a proxy script fetch reports at once on
        // this thread, and its receiver may ask for error().
        std::lock_guard guard(propertyLock_);
        error_ = failure;
    }
    reportFailureOf(failure);
    if (inProgress_) markAsFinished();
}

// A HEAD request made for another fails as that request, which then ends
// quietly when it starts; one that already ended is not reported twice.
void TxHTTPRequest::reportFailureOf(const ErrorRef& failure) {
    auto main = mainRequest();
    if (!main) {
        performOnMainThread([this] { reports_.failed(); });
        return;
    }
    {
        // Held across the check and the assignment, so the main request cannot be cancelled or
        // fail in between and be reported twice.
        Lock mainLock(main->cancelledLock_);
        std::lock_guard guard(main->propertyLock_);
        if (main->cancelled_ || main->error_) return;
        main->error_ = failure;
    }
    // A bare pointer is enough, because performOnMainThread holds the main request until the block
    // has run.
    main->performOnMainThread([reported = main.get()] { reported->reports_.failed(); });
}

// May be called more than once, as when failWithError and then handleStreamComplete both finish
// the request. The exchanges let only the first call announce a change. keep guards against the
// timer having held the last reference.
void TxHTTPRequest::markAsFinished() {
    auto keep = self();
    setStatusTimer(nullptr);
    bool wasExecuting = inProgress_.exchange(false);
    bool wasFinished = finished_.exchange(true);
    if (wasExecuting) didChangeExecuting();
    if (!wasFinished) didChangeFinished();
    backgroundTask_.endOnMainThread();
}

void TxHTTPRequest::requestFinished() {
    // The success of a HEAD helper is not reported; the main request reports for both.
    if (error() || mainRequest()) return;
    performOnMainThread([this] { reports_.finished(); });
}

// Holds the request until the work has run, which is why callers may capture a bare this. Work
// that arrives during destruction is dropped.
void TxHTTPRequest::performOnMainThread(Block work) {
    auto keep = self();
    if (!keep) return;
    // A proxy script fetch reports to its owner on the network thread.
    if (proxy_.isPACFileRequest()) {
        work();
        return;
    }
    performOnMain([keep, work = std::move(work)] { work(); });
}

void TxHTTPRequest::reportStarted() {
    // Checked when the report runs and not when it was posted, since the request may have failed
    // in between.
    if (error() || mainRequest()) return;
    reports_.started();
}

void TxHTTPRequest::reportReceivedResponseHeaders(const DictRef& headers) {
    if (error() || mainRequest()) return;
    reports_.receivedResponseHeaders(headers);
}

// ---- Response cache

bool TxHTTPRequest::answerFromCacheAtStart() {
    if (cache_.answersAtStart(*this)) {
        useDataFromCache();
        return true;
    }
    // A stored reply that cannot be used outright still supplies validators, which make the
    // request conditional. answerFromCacheAfterHeaders then decides once the server has answered.
    DictRef validators = cache_.validatorHeaders(*url_);
    for (const auto& [name, value] : *validators) addRequestHeader(name, value.string());
    return false;
}

bool TxHTTPRequest::answerFromCacheAfterHeaders() {
    if (!cache_.answersAfterHeaders(*this)) return false;
    // The stored reply stands in for this one, so the exchange is not read to its end.
    connection_.setCanBeReused(false);
    connection_.abandon(false);
    destroyReadStream();
    useDataFromCache();
    return true;
}

// failWithError asks this before it records the error, so a usable stored reply turns the failure
// into a normal finish.
bool TxHTTPRequest::answerFromCacheOnFailure() {
    if (!cache_.answersOnFailure(*this)) return false;
    useDataFromCache();
    return true;
}

// Plays the end of an exchange without the network: takes the stored reply, sets the completion
// flags, then follows a stored redirect or reports and finishes.
void TxHTTPRequest::useDataFromCache() {
    auto stored = cache_.storedReply(*url_);
    if (stored) takeCachedReply(stored->headers, stored->bodyPath);
    complete_ = true;
    downloadComplete_ = true;
    // A stored redirect leads on, as it did when it was received.
    if (stored && willRedirect()) {
        if (!willAskDelegateToConfirmRedirect()) performRedirect();
        return;
    }
    // startRequest, which otherwise sets this, may not have run for a request answered from the
    // cache.
    originalURL_ = url_;
    updateProgressIndicators();
    requestFinished();
    markAsFinished();
}

void TxHTTPRequest::takeCachedReply(const DictRef& headers, const std::string& bodyPath) {
    cache_.setDidUseCachedResponse(true);
    std::optional<Bytes> body;
    // A download to a file takes the stored file and leaves the body unset. In memory, an
    // unreadable file gives an empty body, not a missing one.
    if (downloadsToFile()) download_.takeCachedFile(bodyPath);
    else body = FileManager::defaultManager().contentsAtPath(bodyPath).value_or(Bytes{});
    response_.takeStored(headers, std::move(body));
    // These cookies are set on the reply only; unlike in keepResponseCookies they are not passed
    // on to headers_.
    response_.setCookies(HTTPCookie::cookiesFromHeaderFields(*headers, *url_));
}

}  // namespace velora::transport
