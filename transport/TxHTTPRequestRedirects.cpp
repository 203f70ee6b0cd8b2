// What TxHTTPRequest takes from a reply's headers beyond the basics (the
// body length and the download size), and how it follows redirects.
#include "transport/TxHTTPRequest.h"

#include <charconv>

#include "platform/foundation/Text.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr std::uint64_t kEmptyGzipStreamLength = 20;

// Decimal digits only: "0x10" or "010" are not read as hexadecimal or octal.
std::uint64_t decimalLength(const std::string& text) {
    const std::string digits = Text::trimWhitespaceAndNewlines(text);
    std::uint64_t length = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), length);
    return length;
}

}  // namespace

std::optional<Url> TxHTTPRequest::redirectURL() const {
    Lock lock(cancelledLock_);
    return redirects_.redirectURL();
}

void TxHTTPRequest::setRequestRedirectedBlock(Block block) { redirects_.setRedirectedBlock(std::move(block)); }

// A HEAD request made for a main request measures the download for it, so
// the length and the download size go to the main request.
void TxHTTPRequest::readContentLength(const DictRef& headers) {
    auto main = mainRequest();
    TxHTTPRequest& target = main ? *main : *this;
    const bool countsDownload = progress_.showAccurateProgress() && progress_.shouldResetDownloadProgress();
    std::optional<std::uint64_t> length;
    if (auto text = HTTPHeaderFields::value(headers, HTTPHeaderNames::kContentLength)) length = decimalLength(*text);
    // A compressed HEAD reply may announce its empty gzip stream, not the download.
    const bool lengthIsEmptyGzip = main && options_.allowCompressedResponse && length == kEmptyGzipStreamLength;
    if (length && !(countsDownload && lengthIsEmptyGzip)) {
        target.response_.setContentLength(*length);
        if (countsDownload) {
            target.incrementDownloadSizeBy(static_cast<std::int64_t>(*length + target.partialDownloadSize()));
        }
    } else if (countsDownload) {
        // Without a usable length the download counts as one step, reported at the end.
        target.progress_.setShowAccurateProgress(false);
        target.incrementDownloadSizeBy(1);
    }
}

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
// one (scheme, host or port): its "Authorization" is dropped and a known Basic
// password is not offered there before a challenge.
void TxHTTPRequest::withholdCredentialsFromAnotherOrigin() {
    if (redirects_.redirectCount() == 0 || !originalURL_ || HTTPMessage::isSameOrigin(*url_, *originalURL_)) return;
    TxRedirects::removeAuthorization(requestHeaders());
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
