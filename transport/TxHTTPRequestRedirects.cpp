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

constexpr const char* kHeadersKeptOnRedirect[] = {HTTPHeaderNames::kUserAgent, HTTPHeaderNames::kAccept};
constexpr std::uint64_t kEmptyGzipStreamLength = 20;

bool isRedirectStatus(int status) { return status == 301 || status == 302 || status == 303 || status == 307; }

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
    return redirectURL_;
}

void TxHTTPRequest::setRequestRedirectedBlock(Block block) { requestRedirectedBlock_ = std::move(block); }

// A HEAD request made for a main request measures the download for it, so
// the length and the download size go to the main request.
void TxHTTPRequest::readContentLength(const DictRef& headers) {
    auto main = mainRequest();
    TxHTTPRequest& target = main ? *main : *this;
    const bool countsDownload = showAccurateProgress_ && shouldResetDownloadProgress_;
    std::optional<std::uint64_t> length;
    if (auto text = HTTPHeaderFields::value(headers, HTTPHeaderNames::kContentLength)) length = decimalLength(*text);
    // A compressed HEAD reply may announce its empty gzip stream, not the download.
    const bool lengthIsEmptyGzip = main && allowCompressedResponse_ && length == kEmptyGzipStreamLength;
    if (length && !(countsDownload && lengthIsEmptyGzip)) {
        target.contentLength_ = *length;
        if (countsDownload) {
            target.incrementDownloadSizeBy(static_cast<std::int64_t>(target.contentLength_ + target.partialDownloadSize()));
        }
    } else if (countsDownload) {
        // Without a usable length the download counts as one step, reported at the end.
        target.showAccurateProgress_ = false;
        target.incrementDownloadSizeBy(1);
    }
}

bool TxHTTPRequest::willRedirect() {
    auto location = HTTPHeaderFields::value(responseHeaders(), HTTPHeaderNames::kLocation);
    if (!shouldRedirect_ || !location || !isRedirectStatus(responseStatusCode_)) return false;
    performOnMainThread([this] { reportRedirected(); });
    if (responseStatusCode_ == 307 || (shouldUseRFC2616RedirectBehaviour_ && responseStatusCode_ != 303)) {
        keepMethodForRedirect();
    } else {
        turnRedirectIntoGet();
    }
    // An unreadable "Location" leaves no URL, and the redirected request fails as a bad URL.
    redirectURL_ = url_ ? Url::parse(*location, *url_) : std::nullopt;
    needsRedirect_ = true;
    requestCookies_.clear();
    return true;
}

// Method, body and headers go again; the cookies are those stored for the new address.
void TxHTTPRequest::keepMethodForRedirect() {
    if (requestHeaders_) requestHeaders_->remove(HTTPHeaderNames::kCookie);
    haveBuiltRequestHeaders_ = false;
}

void TxHTTPRequest::turnRedirectIntoGet() {
    requestMethod_ = "GET";
    body_.drop();
    auto kept = Dict::make();
    for (const char* name : kHeadersKeptOnRedirect) {
        if (auto value = HTTPHeaderFields::value(requestHeaders_, name)) kept->set(name, Value(*value));
    }
    requestHeaders_ = kept;
    haveBuiltRequestHeaders_ = false;
}

// Credentials meant for the first server never follow a redirect to another
// one (scheme, host or port): its "Authorization" is dropped and a known Basic
// password is not offered there before a challenge.
void TxHTTPRequest::withholdCredentialsFromAnotherOrigin() {
    if (redirectCount_ == 0 || !originalURL_ || HTTPMessage::isSameOrigin(*url_, *originalURL_)) return;
    if (requestHeaders_) {
        for (const auto& name : requestHeaders_->keys()) {
            if (Text::lowercase(name) == Text::lowercase(HTTPHeaderNames::kAuthorization)) requestHeaders_->remove(name);
        }
    }
    authenticationScheme_.clear();
}

bool TxHTTPRequest::willAskDelegateToConfirmRedirect() {
    Lock lock(cancelledLock_);
    auto receiver = delegate_.lock();
    const bool asksDelegate = receiver && receiver->respondsToSelector(willRedirectSelector_);
    const bool asksQueue = queue_ && queue_->respondsToSelector(TxHTTPRequestDelegate::kWillRedirectToURL);
    if (!asksDelegate && !asksQueue) return false;
    const std::string target = redirectURL_ ? redirectURL_->absoluteString() : std::string();
    redirectURL_.reset();
    performOnMainThread([this, target] { reportWillRedirectToURL(target); });
    return true;
}

void TxHTTPRequest::redirectToURL(const Url& url) {
    auto request = self();
    threadForRequest().post([request, url] {
        {
            Lock lock(request->cancelledLock_);
            if (request->cancelled_ || !request->needsRedirect_) return;
            request->redirectURL_ = url;
        }
        request->performRedirect();
    });
}

void TxHTTPRequest::performRedirect() {
    Lock lock(cancelledLock_);
    setURL(redirectURL_);
    complete_ = true;
    needsRedirect_ = false;
    ++redirectCount_;
    if (redirectCount_ <= kMaxRedirects) {
        main();
        return;
    }
    failWithError(TxHTTPRequestError::tooManyRedirectsError());
    complete_ = true;
}

void TxHTTPRequest::redirectAfterExchangeIfNeeded() {
    if (!downloadComplete_ || !needsRedirect_ || willAskDelegateToConfirmRedirect()) return;
    performRedirect();
}

void TxHTTPRequest::reportRedirected() {
    if (error() || mainRequest()) return;
    tellDelegate(TxHTTPRequestDelegate::kRequestRedirected, {});
    if (requestRedirectedBlock_) requestRedirectedBlock_();
}

void TxHTTPRequest::reportWillRedirectToURL(const std::string& url) {
    if (error() || mainRequest()) return;
    tellDelegate(willRedirectSelector_, Value(url));
    tellQueue(TxHTTPRequestDelegate::kWillRedirectToURL, Value(url));
}

}  // namespace velora::transport
