#include "transport/TxHTTPRequest.h"
#include "transport/Namespace.h"

namespace velora::transport {

TxHTTPRequestRef TxHTTPRequest::HEADRequest() const {
    Lock lock(cancelledLock_);
    auto head = requestWithURL(url_);
    copySharedSettingsTo(*head);
    head->mainRequest_ = std::static_pointer_cast<TxHTTPRequest>(std::const_pointer_cast<Operation>(shared_from_this()));
    head->requestMethod_ = "HEAD";
    return head;
}

// What a copy and a HEAD request both take over: headers, cookies,
// credentials, proxy, redirect and connection settings.
void TxHTTPRequest::copySharedSettingsTo(TxHTTPRequest& other) const {
    other.requestHeaders_ = requestHeaders_ ? requestHeaders_->deepCopy() : nullptr;
    other.requestCookies_ = requestCookies_;
    other.useCookiePersistence_ = useCookiePersistence_;
    other.useKeychainPersistence_ = useKeychainPersistence_;
    other.useSessionPersistence_ = useSessionPersistence_;
    other.allowCompressedResponse_ = allowCompressedResponse_;
    other.username_ = username_;
    other.password_ = password_;
    other.domain_ = domain_;
    other.proxyUsername_ = proxyUsername_;
    other.proxyPassword_ = proxyPassword_;
    other.proxyDomain_ = proxyDomain_;
    other.proxyHost_ = proxyHost_;
    other.proxyPort_ = proxyPort_;
    other.proxyType_ = proxyType_;
    other.shouldPresentAuthenticationDialog_ = shouldPresentAuthenticationDialog_;
    other.shouldPresentProxyAuthenticationDialog_ = shouldPresentProxyAuthenticationDialog_;
    other.timeOutSeconds_ = timeOutSeconds_;
    other.useHTTPVersionOne_ = useHTTPVersionOne_;
    other.validatesSecureCertificate_ = validatesSecureCertificate_;
    other.PACurl_ = PACurl_;
    other.shouldPresentCredentialsBeforeChallenge_ = shouldPresentCredentialsBeforeChallenge_;
    other.numberOfTimesToRetryOnTimeout_ = numberOfTimesToRetryOnTimeout_;
    other.redirects_.setShouldUseRFC2616RedirectBehaviour(redirects_.shouldUseRFC2616RedirectBehaviour());
    other.shouldAttemptPersistentConnection_ = shouldAttemptPersistentConnection_;
    other.persistentConnectionTimeoutSeconds_ = persistentConnectionTimeoutSeconds_;
}

}  // namespace velora::transport
