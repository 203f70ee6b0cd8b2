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
    headers_.copyTo(other.headers_);
    credentials_.copySettingsTo(other.credentials_);
    other.options_ = options_;
    other.proxy_.setHost(proxy_.host());
    other.proxy_.setPort(proxy_.port());
    other.proxy_.setType(proxy_.type());
    other.proxy_.setPACurl(proxy_.PACurl());
    other.redirects_.setShouldUseRFC2616RedirectBehaviour(redirects_.shouldUseRFC2616RedirectBehaviour());
}

}  // namespace velora::transport
