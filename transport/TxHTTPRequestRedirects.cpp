// How TxHTTPRequest follows redirects (TxRedirects): it tells the delegate,
// asks it to confirm when it wants to, and runs again for the new URL.
#include "transport/TxHTTPRequest.h"
#include "transport/Namespace.h"

namespace velora::transport {

std::optional<Url> TxHTTPRequest::redirectURL() const {
    Lock lock(cancelledLock_);
    return redirects_.redirectURL();
}

void TxHTTPRequest::setRequestRedirectedBlock(Block block) { redirects_.setRedirectedBlock(std::move(block)); }

bool TxHTTPRequest::willRedirect() {
    auto location = redirects_.locationToFollow(responseStatusCode(), responseHeaders());
    if (!location) return false;
    performOnMainThread([this] { reportRedirected(); });
    // Method, body and headers go again; the cookies are those stored for the new address.
    if (redirects_.keepsMethod(responseStatusCode())) TxRedirects::removeCookie(requestHeaders());
    else turnRedirectIntoGet();
    headers_.rebuildLater();
    // An unreadable "Location" leaves no URL, and the redirected request fails as a bad URL.
    redirects_.begin(*location, url_);
    headers_.setCookies({});
    return true;
}

void TxHTTPRequest::turnRedirectIntoGet() {
    requestMethod_ = "GET";
    body_.drop();
    headers_.setFields(TxRedirects::headersKeptForGet(requestHeaders()));
}

// Credentials meant for the first server never follow a redirect to another
// one (scheme, host or port): every field carrying one is dropped and a known
// Basic password is not offered there before a challenge.
void TxHTTPRequest::withholdCredentialsFromAnotherOrigin() {
    if (redirects_.redirectCount() == 0 || !originalURL_ || HTTPMessage::isSameOrigin(*url_, *originalURL_)) return;
    headers_.removeCredentials();
    credentials_.server.scheme.clear();
}

bool TxHTTPRequest::willAskDelegateToConfirmRedirect() {
    Lock lock(cancelledLock_);
    auto receiver = reports_.delegate();
    const bool asksDelegate = receiver && receiver->respondsToSelector(redirects_.willRedirectSelector());
    const auto& queue = reports_.queue();
    const bool asksQueue = queue && queue->respondsToSelector(TxHTTPRequestDelegate::kWillRedirectToURL);
    if (!asksDelegate && !asksQueue) return false;
    const std::string target = redirects_.redirectURL() ? redirects_.redirectURL()->absoluteString() : std::string();
    redirects_.clear();
    performOnMainThread([this, target] { reportWillRedirectToURL(target); });
    return true;
}

void TxHTTPRequest::redirectToURL(const Url& url) {
    auto request = self();
    threadForRequest().post([request, url] {
        {
            Lock lock(request->cancelledLock_);
            if (request->cancelled_ || !request->redirects_.needsRedirect()) return;
            request->redirects_.setRedirectURL(url);
        }
        request->performRedirect();
    });
}

void TxHTTPRequest::performRedirect() {
    Lock lock(cancelledLock_);
    setURL(redirects_.redirectURL());
    complete_ = true;
    if (redirects_.takeNext()) {
        main();
        return;
    }
    failWithError(TxHTTPRequestError::tooManyRedirectsError());
    complete_ = true;
}

void TxHTTPRequest::redirectAfterExchangeIfNeeded() {
    if (!downloadComplete_ || !redirects_.needsRedirect() || willAskDelegateToConfirmRedirect()) return;
    performRedirect();
}

void TxHTTPRequest::reportRedirected() {
    if (error() || mainRequest()) return;
    reports_.tellDelegate(TxHTTPRequestDelegate::kRequestRedirected, {});
    if (redirects_.redirectedBlock()) redirects_.redirectedBlock()();
}

void TxHTTPRequest::reportWillRedirectToURL(const std::string& url) {
    if (error() || mainRequest()) return;
    reports_.tellDelegate(redirects_.willRedirectSelector(), Value(url));
    reports_.tellQueue(TxHTTPRequestDelegate::kWillRedirectToURL, Value(url));
}

}  // namespace velora::transport
