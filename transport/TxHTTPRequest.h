#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/net/URLCredential.h"
#include "transport/Forward.h"
#include "transport/TxBackgroundTask.h"
#include "transport/TxBandwidthBudget.h"
#include "transport/TxCacheDelegate.h"
#include "transport/TxConnectionPool.h"
#include "transport/TxDefaultCache.h"
#include "transport/TxDefaultUserAgent.h"
#include "transport/TxDownloadFile.h"
#include "transport/TxExchangeConnection.h"
#include "transport/TxHTTPRequestDelegate.h"
#include "transport/TxHTTPRequestError.h"
#include "transport/TxProgressDelegate.h"
#include "transport/TxProgressReporter.h"
#include "transport/TxProxyDiscovery.h"
#include "transport/TxRedirects.h"
#include "transport/TxRequestBody.h"
#include "transport/TxRequestCredentials.h"
#include "transport/TxRequestHeaders.h"
#include "transport/TxRequestOptions.h"
#include "transport/TxRequestReports.h"
#include "transport/TxResponse.h"
#include "transport/TxResponseCacheUse.h"
#include "transport/TxSavedCredentials.h"
#include "transport/TxThrottledTransfer.h"
#include "transport/Namespace.h"

namespace velora::transport {

// One HTTP exchange, as a concurrent operation. Configure it on any thread
// before it starts; start() hands the work to the transport's one network
// thread, where the body and headers are built, the message is sent over a
// pooled connection and the reply is read into memory, into a file (resumable)
// or into the delegate's hands. Every report (started, headers, data,
// finished, failed) reaches the delegate, the queue and the closures on the
// main thread; exactly one of finished and failed is sent, none after
// clearDelegatesAndCancel(). Redirects are followed on the network thread,
// and the progress fractions of isShowProgress are delivered there too.
//
// The request's own recursive lock (cancelledLock) is held by the network
// thread while it works on the request, and by the locked accessors (url,
// requestMethod, delegate, queue, isCancelled) on any thread. Byte counts and
// flags may be read from any thread while the request runs; the other
// settings belong to the configuring thread until start().
class TxHTTPRequest : public Operation, public TxThrottledTransfer {
public:
    using Block = std::function<void()>;
    using HeadersBlock = TxRequestReports::HeadersBlock;
    using DataBlock = TxRequestReports::DataBlock;
    using BytesBlock = TxProgressReporter::BytesBlock;
    using SizeBlock = TxProgressReporter::SizeBlock;

    static constexpr const char* kSynchronousRunLoopMode = "TxHTTPRequestRunLoopMode";
    static constexpr const char* kContentEncodingGzip = TxResponse::kContentEncodingGzip;
    static constexpr std::uint32_t kASCIIStringEncoding = TxResponse::kASCIIStringEncoding;
    static constexpr std::uint32_t kUTF8StringEncoding = TxResponse::kUTF8StringEncoding;
    static constexpr std::uint32_t kISOLatin1StringEncoding = TxResponse::kISOLatin1StringEncoding;

    // initWithURL:; a request without a URL fails with code 5 when started.
    explicit TxHTTPRequest(std::optional<Url> url);
    ~TxHTTPRequest() override;
    static TxHTTPRequestRef requestWithURL(std::optional<Url> url);
    static TxHTTPRequestRef requestWithURLUsingCache(std::optional<Url> url, std::shared_ptr<TxCacheDelegate> cache,
                                                     std::int32_t cachePolicy = 0);

    static double defaultTimeOutSeconds() { return TxTimeoutOptions::defaultTimeOutSeconds(); }
    static void setDefaultTimeOutSeconds(double seconds) { TxTimeoutOptions::setDefaultTimeOutSeconds(seconds); }
    static RunLoop& threadForRequest();
    static OperationQueue& sharedQueue();
    static bool isNetworkInUse();
    static void setShouldUpdateNetworkActivityIndicator(bool update);
    static bool removeFileAtPath(const std::string& path, ErrorRef* error);
    static std::string base64forData(const Bytes& data);
    static std::optional<Date> dateFromRFC1123String(const std::string& text);
    // The MIME type of a file by its extension; nullopt when no file is there.
    static std::optional<std::string> mimeTypeForFileAtPath(const std::string& path);
    // The "User-Agent" of requests without their own (TxDefaultUserAgent).
    static std::optional<std::string> defaultUserAgentString() { return TxDefaultUserAgent::string(); }
    static void setDefaultUserAgentString(std::optional<std::string> agent) { TxDefaultUserAgent::set(std::move(agent)); }
    // The MIME type and the encoding named by a "Content-Type" value; each
    // stays as it was when the value does not give it.
    static void parseMimeType(std::string* mimeType, std::uint32_t* encoding,
                              const std::optional<std::string>& contentType) {
        TxResponse::parseMimeType(mimeType, encoding, contentType);
    }

    // Default credentials of the platform's credential store (TxSavedCredentials).
    static void saveCredentialsForHost(const URLCredential& credential, const std::string& host, int port,
                                       const std::string& protocol, const std::string& realm) {
        TxSavedCredentials::saveForHost(credential, host, port, protocol, realm);
    }
    static void saveCredentialsForProxy(const URLCredential& credential, const std::string& proxyHost, int port,
                                        const std::string& realm) {
        TxSavedCredentials::saveForProxy(credential, proxyHost, port, realm);
    }
    static std::optional<URLCredential> savedCredentialsForHost(const std::string& host, int port,
                                                                const std::string& protocol, const std::string& realm) {
        return TxSavedCredentials::forHost(host, port, protocol, realm);
    }
    // `protocol` plays no part: a proxy space has none.
    static std::optional<URLCredential> savedCredentialsForProxy(const std::string& proxyHost, int port,
                                                                 const std::string& /*protocol*/,
                                                                 const std::string& realm) {
        return TxSavedCredentials::forProxy(proxyHost, port, realm);
    }
    static void removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                         const std::string& realm) {
        TxSavedCredentials::removeForHost(host, port, protocol, realm);
    }
    static void removeCredentialsForProxy(const std::string& proxyHost, int port, const std::string& realm) {
        TxSavedCredentials::removeForProxy(proxyHost, port, realm);
    }

    // A new request for the same URL with this one's settings (copyWithZone:).
    TxHTTPRequestRef copy() const;

    // Operation
    void start() override;
    void cancel() override;
    bool isConcurrent() const override { return true; }
    bool isExecuting() const override { return inProgress_; }
    bool isFinished() const override { return finished_; }
    bool isCancelled() const override;
    void startAsynchronous();
    // Runs the exchange on the calling thread's loop and returns once it ended;
    // cancel() from any other thread is carried out on that loop.
    void startSynchronous();
    void clearDelegatesAndCancel();

    // Target and method (locked accessors).
    std::optional<Url> url() const;
    void setURL(std::optional<Url> url);
    std::optional<Url> originalURL() const;
    std::string requestMethod() const;
    void setRequestMethod(const std::string& method);
    bool useHTTPVersionOne() const { return options_.connection.useHTTPVersionOne; }
    void setUseHTTPVersionOne(bool one) { options_.connection.useHTTPVersionOne = one; }
    const std::string& runLoopMode() const { return runLoopMode_; }
    bool isSynchronous() const { return isSynchronous_; }
    void setSynchronous(bool synchronous) { isSynchronous_ = synchronous; }
    bool inProgress() const { return inProgress_; }
    bool complete() const { return complete_; }
    ErrorRef error() const;

    // Delegation and caller data.
    std::shared_ptr<TxHTTPRequestDelegate> delegate() const { return reports_.delegate(); }
    void setDelegate(const std::shared_ptr<TxHTTPRequestDelegate>& delegate) { reports_.setDelegate(delegate); }
    std::shared_ptr<TxHTTPRequestDelegate> queue() const { return reports_.queue(); }
    void setQueue(std::shared_ptr<TxHTTPRequestDelegate> queue) { reports_.setQueue(std::move(queue)); }
    const std::string& didStartSelector() const { return reports_.didStartSelector(); }
    void setDidStartSelector(std::string selector) { reports_.setDidStartSelector(std::move(selector)); }
    const std::string& didReceiveResponseHeadersSelector() const { return reports_.didReceiveResponseHeadersSelector(); }
    void setDidReceiveResponseHeadersSelector(std::string selector) {
        reports_.setDidReceiveResponseHeadersSelector(std::move(selector));
    }
    const std::string& didFinishSelector() const { return reports_.didFinishSelector(); }
    void setDidFinishSelector(std::string selector) { reports_.setDidFinishSelector(std::move(selector)); }
    const std::string& didFailSelector() const { return reports_.didFailSelector(); }
    void setDidFailSelector(std::string selector) { reports_.setDidFailSelector(std::move(selector)); }
    const std::string& didReceiveDataSelector() const { return reports_.didReceiveDataSelector(); }
    void setDidReceiveDataSelector(std::string selector) { reports_.setDidReceiveDataSelector(std::move(selector)); }
    DictRef userInfo() const;
    void setUserInfo(DictRef userInfo);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // The completion closure runs on success only, on the main thread; it
    // stands in for the operation's own completion block.
    void setStartedBlock(Block block) { reports_.setStartedBlock(std::move(block)); }
    void setHeadersReceivedBlock(HeadersBlock block) { reports_.setHeadersReceivedBlock(std::move(block)); }
    void setCompletionBlock(Block block) { reports_.setCompletionBlock(std::move(block)); }
    void setFailedBlock(Block block) { reports_.setFailedBlock(std::move(block)); }
    void setDataReceivedBlock(DataBlock block) { reports_.setDataReceivedBlock(std::move(block)); }

    // Request headers and body.
    void addRequestHeader(const std::string& name, const std::string& value);
    // The field `name` carries a credential: it is not sent on to another
    // server after a redirect ("Authorization", "Cookie" and the service's
    // token fields are marked already).
    void markHeaderAsCredential(const std::string& name) { headers_.markAsCredential(name); }
    DictRef requestHeaders() const { return headers_.fields(); }
    void setRequestHeaders(DictRef headers) { headers_.setFields(std::move(headers)); }
    const std::string& userAgent() const { return headers_.userAgent(); }
    void setUserAgent(std::string agent) { headers_.setUserAgent(std::move(agent)); }
    void appendPostData(const Bytes& data);
    void appendPostDataFromFile(const std::string& path);
    const Bytes& postBody() const { return body_.data(); }
    void setPostBody(Bytes body) { body_.setData(std::move(body)); }
    std::uint64_t postLength() const { return body_.length(); }
    bool shouldStreamPostDataFromDisk() const { return body_.shouldStreamFromDisk(); }
    void setShouldStreamPostDataFromDisk(bool stream) { body_.setShouldStreamFromDisk(stream); }
    const std::string& postBodyFilePath() const { return body_.filePath(); }
    void setPostBodyFilePath(std::string path) { body_.setFilePath(std::move(path)); }
    bool shouldCompressRequestBody() const { return body_.shouldCompress(); }
    void setShouldCompressRequestBody(bool compress) { body_.setShouldCompress(compress); }
    const std::string& username() const { return credentials_.server.username; }
    void setUsername(std::string name) { credentials_.server.username = std::move(name); }
    const std::string& password() const { return credentials_.server.password; }
    void setPassword(std::string password) { credentials_.server.password = std::move(password); }
    const std::string& authenticationScheme() const { return credentials_.server.scheme; }
    void setAuthenticationScheme(std::string scheme) { credentials_.server.scheme = std::move(scheme); }
    const std::string& authenticationRealm() const { return credentials_.server.realm; }
    void setAuthenticationRealm(std::string realm) { credentials_.server.realm = std::move(realm); }
    bool useSessionPersistence() const { return credentials_.useSessionPersistence; }
    void setUseSessionPersistence(bool use) { credentials_.useSessionPersistence = use; }
    bool useCookiePersistence() const { return headers_.useCookiePersistence(); }
    void setUseCookiePersistence(bool use) { headers_.setUseCookiePersistence(use); }
    DictRef findSessionAuthenticationCredentials() const;
    const std::vector<HTTPCookieRef>& requestCookies() const { return headers_.cookies(); }
    void setRequestCookies(std::vector<HTTPCookieRef> cookies) { headers_.setCookies(std::move(cookies)); }
    std::vector<HTTPCookieRef> responseCookies() const { return response_.cookies(); }
    bool shouldPresentCredentialsBeforeChallenge() const { return credentials_.shouldPresentCredentialsBeforeChallenge; }
    void setShouldPresentCredentialsBeforeChallenge(bool present) { credentials_.shouldPresentCredentialsBeforeChallenge = present; }
    void addBasicAuthenticationHeader(const std::string& username, const std::string& password);

    // Response.
    int responseStatusCode() const { return response_.statusCode(); }
    std::string responseStatusMessage() const { return response_.statusMessage(); }
    DictRef responseHeaders() const { return response_.headers(); }
    std::optional<Bytes> rawResponseData() const { return response_.rawData(); }
    std::uint64_t contentLength() const { return response_.contentLength(); }
    std::uint64_t totalBytesRead() const { return response_.bytesRead(); }
    std::uint64_t totalBytesSent() const { return totalBytesSent_; }
    std::uint64_t partialDownloadSize() const { return download_.partialDownloadSize(); }
    std::uint32_t defaultResponseEncoding() const { return response_.defaultEncoding(); }
    void setDefaultResponseEncoding(std::uint32_t encoding) { response_.setDefaultEncoding(encoding); }
    std::uint32_t responseEncoding() const { return response_.encoding(); }
    bool allowCompressedResponse() const { return options_.response.allowCompressedResponse; }
    void setAllowCompressedResponse(bool allow) { options_.response.allowCompressedResponse = allow; }
    bool shouldWaitToInflateCompressedResponses() const { return response_.shouldWaitToInflate(); }
    void setShouldWaitToInflateCompressedResponses(bool wait) { response_.setShouldWaitToInflate(wait); }
    bool isResponseCompressed() const { return response_.isCompressed(); }
    std::optional<Bytes> responseData() const { return response_.data(); }
    std::optional<std::string> responseString() const { return response_.string(); }
    // A reply body kept in memory (not written to a file or handed to the
    // delegate) that grows past this many bytes, inflated when it is gzip the
    // request accepted, fails the request with a connection failure saying
    // so (TxHTTPRequestError::replyTooLarge), and the body is let go.
    std::uint64_t maxResponseDataLength() const { return options_.response.maxResponseDataLength; }
    void setMaxResponseDataLength(std::uint64_t length) { options_.response.maxResponseDataLength = length; }
    // A reply written to the download destination fails the same way once
    // more than this many bytes of its body arrived (as received: compressed,
    // when it is), the partial file removed; 0 (the default) sets no limit.
    std::uint64_t maxFileDataLength() const { return options_.response.maxFileDataLength; }
    void setMaxFileDataLength(std::uint64_t length) { options_.response.maxFileDataLength = length; }
    // The reply text, after which the body is let go (its one reader, done with it).
    std::optional<std::string> takeResponseString() { return response_.takeString(); }

    // Downloads to files.
    const std::string& downloadDestinationPath() const { return download_.destinationPath(); }
    void setDownloadDestinationPath(std::string path) { download_.setDestinationPath(std::move(path)); }
    const std::string& temporaryFileDownloadPath() const { return download_.temporaryPath(); }
    void setTemporaryFileDownloadPath(std::string path) { download_.setTemporaryPath(std::move(path)); }
    const std::string& temporaryUncompressedDataDownloadPath() const { return download_.temporaryUncompressedPath(); }
    bool allowResumeForFileDownloads() const { return download_.allowResume(); }
    void setAllowResumeForFileDownloads(bool allow) { download_.setAllowResume(allow); }

    // Time-outs and retries.
    double timeOutSeconds() const { return options_.timeouts.timeOutSeconds; }
    void setTimeOutSeconds(double seconds) { options_.timeouts.timeOutSeconds = seconds; }
    // Each exchange (an attempt, a redirect) may take this long at most to
    // bring its whole reply, then it times out as an idle one does; 0 (the
    // default): only inactivity times a request out.
    double replyTimeLimitSeconds() const { return options_.timeouts.replyTimeLimitSeconds; }
    void setReplyTimeLimitSeconds(double seconds) { options_.timeouts.replyTimeLimitSeconds = seconds; }
    int numberOfTimesToRetryOnTimeout() const { return options_.timeouts.numberOfTimesToRetryOnTimeout; }
    void setNumberOfTimesToRetryOnTimeout(int times) { options_.timeouts.numberOfTimesToRetryOnTimeout = times; }
    int retryCount() const { return retryCount_; }

    // Connections and security.
    bool shouldAttemptPersistentConnection() const { return options_.connection.shouldAttemptPersistentConnection; }
    void setShouldAttemptPersistentConnection(bool attempt) {
        options_.connection.shouldAttemptPersistentConnection = attempt;
    }
    double persistentConnectionTimeoutSeconds() const { return options_.connection.persistentConnectionTimeoutSeconds; }
    void setPersistentConnectionTimeoutSeconds(double seconds) {
        options_.connection.persistentConnectionTimeoutSeconds = seconds;
    }
    bool connectionCanBeReused() const { return connection_.canBeReused(); }
    TxConnectionRecordRef connectionInfo() const { return connection_.info(); }
    std::uint32_t requestID() const { return connection_.requestID(); }
    bool validatesSecureCertificate() const { return options_.certificates.validatesSecureCertificate; }
    void setValidatesSecureCertificate(bool validates) { options_.certificates.validatesSecureCertificate = validates; }
    // The identity a secure server that asks for a client certificate gets,
    // followed by clientCertificates() (the rest of its chain); null clears it.
    const SecIdentityRef& clientCertificateIdentity() const { return options_.certificates.clientCertificateIdentity; }
    void setClientCertificateIdentity(SecIdentityRef identity) {
        options_.certificates.clientCertificateIdentity = std::move(identity);
    }
    const std::vector<SecCertificateRef>& clientCertificates() const { return options_.certificates.clientCertificates; }
    void setClientCertificates(std::vector<SecCertificateRef> certificates) {
        options_.certificates.clientCertificates = std::move(certificates);
    }

    // Exchange state, readable on the network thread (and after the end).
    bool downloadComplete() const { return downloadComplete_; }
    bool haveBuiltPostBody() const { return body_.isBuilt(); }
    bool haveBuiltRequestHeaders() const { return headers_.isBuilt(); }
    bool didCreateTemporaryPostDataFile() const { return body_.didCreateTemporaryFile(); }
    const Bytes& compressedPostBody() const { return body_.compressedData(); }
    const std::string& compressedPostBodyFilePath() const { return body_.compressedFilePath(); }
    std::uint64_t lastBytesSent() const { return lastBytesSent_; }
    std::uint64_t uploadBufferSize() const { return progress_.uploadBufferSize(); }
    void setUploadBufferSize(std::uint64_t size) { progress_.setUploadBufferSize(size); }
    std::optional<TimePoint> lastActivityTime() const { return lastActivityTime_; }
    bool willRetryRequest() const { return willRetryRequest_; }
    HTTPReadStreamRef readStream() const { return connection_.readStream(); }
    bool readStreamIsScheduled() const { return connection_.isScheduled(); }
    bool shouldContinueWhenAppEntersBackground() const { return backgroundTask_.shouldContinue(); }
    void setShouldContinueWhenAppEntersBackground(bool shouldContinue) { backgroundTask_.setShouldContinue(shouldContinue); }
    TxBackgroundTask::Identifier backgroundTask() const { return backgroundTask_.identifier(); }
    TimerRef statusTimer() const { return statusTimer_; }
    // Replacing the timer invalidates a different earlier one.
    void setStatusTimer(TimerRef timer);

    // Authentication (TxRequestCredentials). The answerer of a
    // challenge (delegate, queue, closure or dialog) sets the credentials
    // and calls retryUsingSuppliedCredentials(), or cancelAuthentication();
    // both hop to the network thread.
    int authenticationNeeded() const { return credentials_.authenticationNeeded; }
    const std::string& domain() const { return credentials_.server.domain; }
    void setDomain(std::string domain) { credentials_.server.domain = std::move(domain); }
    const std::string& proxyUsername() const { return credentials_.proxy.username; }
    void setProxyUsername(std::string name) { credentials_.proxy.username = std::move(name); }
    const std::string& proxyPassword() const { return credentials_.proxy.password; }
    void setProxyPassword(std::string password) { credentials_.proxy.password = std::move(password); }
    const std::string& proxyDomain() const { return credentials_.proxy.domain; }
    void setProxyDomain(std::string domain) { credentials_.proxy.domain = std::move(domain); }
    const std::string& proxyAuthenticationScheme() const { return credentials_.proxy.scheme; }
    const std::string& proxyAuthenticationRealm() const { return credentials_.proxy.realm; }
    DictRef requestCredentials() const { return credentials_.server.appliedCredentials; }
    DictRef proxyCredentials() const { return credentials_.proxy.appliedCredentials; }
    int authenticationRetryCount() const { return credentials_.server.retryCount; }
    int proxyAuthenticationRetryCount() const { return credentials_.proxy.retryCount; }
    bool useKeychainPersistence() const { return credentials_.useKeychainPersistence; }
    void setUseKeychainPersistence(bool use) { credentials_.useKeychainPersistence = use; }
    bool shouldPresentAuthenticationDialog() const { return credentials_.server.shouldPresentDialog; }
    void setShouldPresentAuthenticationDialog(bool present) { credentials_.server.shouldPresentDialog = present; }
    bool shouldPresentProxyAuthenticationDialog() const { return credentials_.proxy.shouldPresentDialog; }
    void setShouldPresentProxyAuthenticationDialog(bool present) { credentials_.proxy.shouldPresentDialog = present; }
    void setAuthenticationNeededBlock(Block block) { credentials_.server.neededBlock = std::move(block); }
    void setProxyAuthenticationNeededBlock(Block block) { credentials_.proxy.neededBlock = std::move(block); }
    TxHTTPRequestRef mainRequest() const { return mainRequest_.lock(); }
    void setMainRequest(const TxHTTPRequestRef& request) { mainRequest_ = request; }
    void retryUsingSuppliedCredentials();
    void cancelAuthentication();
    DictRef findSessionProxyAuthenticationCredentials() const;

    // Proxies (TxProxyDiscovery).
    const std::string& proxyHost() const { return options_.proxy.host; }
    void setProxyHost(std::string host) { options_.proxy.host = std::move(host); }
    int proxyPort() const { return options_.proxy.port; }
    void setProxyPort(int port) { options_.proxy.port = port; }
    const std::string& proxyType() const { return options_.proxy.type; }
    void setProxyType(std::string type) { options_.proxy.type = std::move(type); }
    std::optional<Url> PACurl() const { return options_.proxy.PACurl; }
    void setPACurl(std::optional<Url> url) { options_.proxy.PACurl = std::move(url); }
    bool isPACFileRequest() const { return proxy_.isPACFileRequest(); }
    void setIsPACFileRequest(bool isPAC) { proxy_.setIsPACFileRequest(isPAC); }

    // A HEAD request for the same URL with this one's settings, serving it
    // as its main request; for a queue that measures downloads first.
    TxHTTPRequestRef HEADRequest() const;

    // Progress. Byte counts and sizes go to the queue, the progress delegates
    // and the closures on the main thread; with isShowProgress the delegate
    // also hears the fraction done (0 to 1) at once, on the network thread.
    bool isShowProgress() const { return progress_.isShowProgress(); }
    void setIsShowProgress(bool show) { progress_.setIsShowProgress(show); }
    bool isUpLoad() const { return progress_.isUpLoad(); }
    void setIsUpLoad(bool upload) { progress_.setIsUpLoad(upload); }
    const std::string& didDownProgressSelector() const { return progress_.didDownProgressSelector(); }
    void setDidDownProgressSelector(std::string selector) { progress_.setDidDownProgressSelector(std::move(selector)); }
    const std::string& didUpProgressSelector() const { return progress_.didUpProgressSelector(); }
    void setDidUpProgressSelector(std::string selector) { progress_.setDidUpProgressSelector(std::move(selector)); }
    bool showAccurateProgress() const { return progress_.showAccurateProgress(); }
    void setShowAccurateProgress(bool accurate) { progress_.setShowAccurateProgress(accurate); }
    bool updatedProgress() const { return progress_.updatedProgress(); }
    bool shouldResetDownloadProgress() const { return progress_.shouldResetDownloadProgress(); }
    void setShouldResetDownloadProgress(bool reset) { progress_.setShouldResetDownloadProgress(reset); }
    bool shouldResetUploadProgress() const { return progress_.shouldResetUploadProgress(); }
    void setShouldResetUploadProgress(bool reset) { progress_.setShouldResetUploadProgress(reset); }
    std::shared_ptr<TxProgressDelegate> uploadProgressDelegate() const { return progress_.uploadProgressDelegate(); }
    void setUploadProgressDelegate(const std::shared_ptr<TxProgressDelegate>& delegate) {
        progress_.setUploadProgressDelegate(delegate);
    }
    std::shared_ptr<TxProgressDelegate> downloadProgressDelegate() const { return progress_.downloadProgressDelegate(); }
    void setDownloadProgressDelegate(const std::shared_ptr<TxProgressDelegate>& delegate) {
        progress_.setDownloadProgressDelegate(delegate);
    }
    std::uint64_t lastBytesRead() const { return progress_.lastBytesRead(); }
    void setBytesReceivedBlock(BytesBlock block) { progress_.setBytesReceivedBlock(std::move(block)); }
    void setBytesSentBlock(BytesBlock block) { progress_.setBytesSentBlock(std::move(block)); }
    void setDownloadSizeIncrementedBlock(SizeBlock block) { progress_.setDownloadSizeIncrementedBlock(std::move(block)); }
    void setUploadSizeIncrementedBlock(SizeBlock block) { progress_.setUploadSizeIncrementedBlock(std::move(block)); }
    // Called by the exchange on each status tick and at its end. A HEAD
    // request made for a main request reports no progress of its own.
    void updateProgressIndicators() {
        if (!mainRequest()) progress_.update(progressCounts());
    }
    void updateDownloadProgress() { progress_.updateDownload(progressCounts()); }
    void updateUploadProgress() { progress_.updateUpload(progressCounts()); }
    void incrementDownloadSizeBy(std::int64_t amount) { progress_.incrementDownloadSizeBy(amount); }
    void incrementUploadSizeBy(std::int64_t amount) { progress_.incrementUploadSizeBy(amount); }
    // Takes back what an earlier attempt reported as sent.
    void removeUploadProgressSoFar() { progress_.removeUploadProgressSoFar(progressCounts()); }

    // Redirects 301, 302, 303 and 307, followed up to kMaxRedirects times.
    static constexpr int kMaxRedirects = TxRedirects::kMaxRedirects;
    bool shouldRedirect() const { return options_.redirects.shouldRedirect; }
    void setShouldRedirect(bool redirect) { options_.redirects.shouldRedirect = redirect; }
    bool shouldUseRFC2616RedirectBehaviour() const { return options_.redirects.shouldUseRFC2616RedirectBehaviour; }
    void setShouldUseRFC2616RedirectBehaviour(bool rfc) { options_.redirects.shouldUseRFC2616RedirectBehaviour = rfc; }
    bool needsRedirect() const { return redirects_.needsRedirect(); }
    std::optional<Url> redirectURL() const;
    int redirectCount() const { return redirects_.redirectCount(); }
    const std::string& willRedirectSelector() const { return redirects_.willRedirectSelector(); }
    void setWillRedirectSelector(std::string selector) { redirects_.setWillRedirectSelector(std::move(selector)); }
    void setRequestRedirectedBlock(Block block);
    // The delegate's answer to request:willRedirectToURL:: go on to `url`.
    void redirectToURL(const Url& url);

    // The process-wide bandwidth budget (TxBandwidthBudget::shared()).
    static constexpr std::uint32_t kWWANBandwidthLimit = TxBandwidthBudget::kWWANBandwidthLimit;
    static bool isBandwidthThrottled() { return budget().isThrottled(); }
    static std::uint32_t maxBandwidthPerSecond() { return budget().maxBandwidthPerSecond(); }
    static void setMaxBandwidthPerSecond(std::uint32_t bytes) { budget().setMaxBandwidthPerSecond(bytes); }
    static void incrementBandwidthUsedInLastSecond(std::uint64_t bytes) { budget().incrementBandwidthUsedInLastSecond(bytes); }
    static std::uint32_t averageBandwidthUsedPerSecond() { return budget().averageBandwidthUsedPerSecond(); }
    static void measureBandwidthUsage() { budget().measureBandwidthUsage(); }
    static std::uint32_t maxUploadReadLength() { return budget().maxUploadReadLength(); }
    static std::optional<TimePoint> throttleWakeUpDate() { return budget().throttleWakeUpDate(); }
    static std::optional<TimePoint> bandwidthPeriodEnd() { return budget().bandwidthPeriodEnd(); }
    static void setShouldThrottleBandwidthForWWAN(bool throttle) { budget().setShouldThrottleBandwidthForWWAN(throttle); }
    static void throttleBandwidthForWWANUsingLimit(std::uint32_t limit) { budget().throttleBandwidthForWWANUsingLimit(limit); }
    static bool isNetworkReachableViaWWAN() { return TxBandwidthBudget::isNetworkReachableViaWWAN(); }
    static void reachabilityChanged() { budget().reachabilityChanged(); }
    // Pauses or resumes this request's read stream according to the budget.
    void performThrottling() override;

    // Failure report and finish; public for the credentials and redirect steps.
    void failWithError(const ErrorRef& error);

    // Response cache: none unless given, or set as the process default
    // (TxDefaultCache) before the request is made. Only GET requests use it.
    static std::shared_ptr<TxCacheDelegate> defaultCache() { return TxDefaultCache::cache(); }
    static void setDefaultCache(std::shared_ptr<TxCacheDelegate> cache) { TxDefaultCache::setCache(std::move(cache)); }
    std::shared_ptr<TxCacheDelegate> downloadCache() const { return cache_.cache(); }
    void setDownloadCache(std::shared_ptr<TxCacheDelegate> cache) { cache_.setCache(std::move(cache)); }
    std::int32_t cachePolicy() const { return cache_.policy(); }
    void setCachePolicy(std::int32_t policy) { cache_.setPolicy(policy); }
    std::int32_t cacheStoragePolicy() const { return cache_.storagePolicy(); }
    void setCacheStoragePolicy(std::int32_t policy) { cache_.setStoragePolicy(policy); }
    double secondsToCache() const { return cache_.secondsToCache(); }
    void setSecondsToCache(double seconds) { cache_.setSecondsToCache(seconds); }
    bool didUseCachedResponse() const { return cache_.didUseCachedResponse(); }
    // Completes the request with the stored reply for its URL.
    void useDataFromCache();

private:
    friend class TxNetworkQueue;
    using Lock = std::lock_guard<std::recursive_mutex>;

    // The request's life cycle.
    mutable std::recursive_mutex cancelledLock_;
    mutable std::mutex propertyLock_;  // error_ and userInfo_
    std::optional<Url> url_;
    std::optional<Url> originalURL_;
    std::string requestMethod_ = "GET";
    std::string runLoopMode_ = RunLoop::kDefaultMode;
    bool isSynchronous_ = false;
    RunLoop* synchronousCallerLoop_ = nullptr;  // under cancelledLock_, while startSynchronous runs
    std::atomic<bool> inProgress_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> complete_{false};
    std::atomic<bool> downloadComplete_{false};
    ErrorRef error_;
    DictRef userInfo_;
    int tag_ = 0;
    std::weak_ptr<TxHTTPRequest> mainRequest_;

    // The exchange in progress: its message, what was sent, its timing and retries.
    HTTPMessageRef request_;
    std::atomic<std::uint64_t> totalBytesSent_{0};
    std::atomic<std::uint64_t> lastBytesSent_{0};
    std::optional<TimePoint> lastActivityTime_;
    std::optional<TimePoint> exchangeStartTime_;
    std::atomic<int> retryCount_{0};
    bool willRetryRequest_ = false;
    TimerRef statusTimer_;
    RunLoop* requestLoop_ = nullptr;

    // The parts the request owns, one concern each.
    TxRequestOptions options_;
    TxRequestReports reports_;
    TxRequestHeaders headers_;
    TxRequestBody body_;
    TxRequestCredentials credentials_;
    TxProxyDiscovery proxy_;
    TxExchangeConnection connection_;
    TxResponse response_;
    TxDownloadFile download_;
    TxProgressReporter progress_;
    TxRedirects redirects_;
    TxResponseCacheUse cache_;
    TxBackgroundTask backgroundTask_;

    TxHTTPRequestRef self();

    TxProgressReporter::Counts progressCounts() const;

    // Response headers and redirects.
    void readContentLength(const DictRef& headers);
    bool willRedirect();
    void turnRedirectIntoGet();
    bool willAskDelegateToConfirmRedirect();
    void performRedirect();
    void reportRedirected();
    void reportWillRedirectToURL(const std::string& url);
    void redirectAfterExchangeIfNeeded();
    void withholdCredentialsFromAnotherOrigin();

    static TxBandwidthBudget& budget() { return TxBandwidthBudget::shared(); }

    void copySharedSettingsTo(TxHTTPRequest& other) const;

    // Authentication.
    void attemptToApplyCredentialsAndResume();
    void attemptToApplyProxyCredentialsAndResume();
    bool prepareChallenge(bool proxy);
    bool recoverFromRefusedCredentials(bool proxy, const ErrorRef& reason);
    void answerChallengeWithoutCredentials(bool proxy);
    void retryWithKnownCredentials(bool proxy);
    bool applyStoredSessionCredentials(bool proxy);
    bool applyCredentials(const DictRef& credentials);
    bool applyProxyCredentials(const DictRef& credentials);
    bool willAskDelegateForCredentials(bool proxy);
    void askDelegateForCredentials(bool proxy);
    bool showAuthenticationDialog(bool proxy);
    bool waitForAnswer(bool proxy);
    void failAuthentication();
    void applyStoredCredentialsBeforeChallenge();

    // Proxies.
    bool configureProxies();
    void fetchPACFile();
    void readLocalPACFile();
    void handlePACFileEvent(bool failed);
    void startExchangeAfterDiscovery();
    void fetchPACFileOverHTTP();
    void finishedDownloadingPACFile(TxHTTPRequest& scriptRequest);
    // The script its request fetched, if it had one whole.
    void runFetchedPACScript(const TxHTTPRequest& scriptRequest);
    void stopPACDiscovery();

    // Response cache steps.
    bool answerFromCacheAtStart();
    bool answerFromCacheAfterHeaders();
    bool answerFromCacheOnFailure();
    void takeCachedReply(const DictRef& headers, const std::string& bodyPath);

    // Building (main routine).
    void main() override;
    void runMain();
    void buildPostBody();
    void buildRequestHeaders();
    void buildRequestHeadersLocked();
    void copyRequestHeadersOf(const TxHTTPRequest& main);
    void applyAuthorizationHeader();
    void updatePartialDownloadSize();
    void storeAcceptedBasicCredentials();
    void keepResponseCookies(const HTTPMessage& head);

    // The exchange.
    void startRequest();
    void resetReplyState();
    void scheduleReadStream();
    void unscheduleReadStream() { connection_.unschedule(); }
    void destroyReadStream() { connection_.destroy(); }
    void handleNetworkEvent(int event);
    void handleBytesAvailable();
    void storeReceivedBytes(const std::uint8_t* bytes, std::size_t count);
    void writeToDownloadFile(const std::uint8_t* bytes, std::size_t count, const std::optional<Bytes>& inflated);
    TxDownloadFile::Reply downloadReply() const;
    bool openDownloadFile();
    // False when the reply's headers ended the exchange (answered from the
    // cache, failed, or replaced by another attempt).
    bool readResponseHeaders();
    void refuseStrayRange();
    bool acceptsGzip() const;
    void askForRestOfPartialFile();
    void handleStreamComplete();
    void handleStreamError();
    bool retryUsingNewConnection();
    void cancelLoad();
    void cancelOnRequestThread();
    bool handCancelToSynchronousCaller();
    void removeUploadFilesIfOwned();
    bool downloadsToFile() const { return download_.isUsed(); }
    bool keepsBodyInMemory() const { return !downloadsToFile() && !reports_.delegateReceivesData(); }

    // Status timer.
    void updateStatus();
    void checkRequestStatus();
    bool shouldTimeOut() const;
    bool exceededReplyTimeLimit() const;
    void retryAfterTimeOut();

    // Reports.
    void markAsFinished();
    void requestFinished();
    void reportStarted();
    void reportReceivedResponseHeaders(const DictRef& headers);
    void reportFailureOf(const ErrorRef& failure);
    void performOnMainThread(Block work);
};

}  // namespace velora::transport
