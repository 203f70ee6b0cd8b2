/*
 * Carries one page request to at most one report, either the reply with its body or an error. The
 * connection calls the overrides: willSendRequest adds cookies and asks about redirects,
 * didReceiveResponse empties the body, didReceiveData fills it within the limits, and the finish
 * or failure callback reports. ended_ marks a load that was cancelled or has reported, while
 * interrupted_ marks a refused redirect whose failure is still to come.
 */
#include "platform/ui/web/WebPageLoad.h"

#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/URLError.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

std::shared_ptr<WebPageLoad> WebPageLoad::start(const net::URLRequest& request, Handlers handlers) {
    std::shared_ptr<WebPageLoad> load(new WebPageLoad(std::move(handlers)));
    load->connection_ = net::URLConnection::connectionWithRequest(request, load);
    return load;
}

void WebPageLoad::cancel() {
    // Set before the connection is cancelled, so that a callback made meanwhile finds the load
    // ended.
    ended_ = true;
    if (connection_) connection_->cancel();
    connection_.reset();
}

net::URLRequest WebPageLoad::withCookies(net::URLRequest request) {
    if (request.valueForHTTPHeaderField(net::HTTPHeaderNames::kCookie)) return request;
    std::string header;
    for (const auto& cookie : net::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(request.url())) {
        header += (header.empty() ? "" : "; ") + cookie->name + "=" + cookie->value;
    }
    if (!header.empty()) request.setValueForHTTPHeaderField(header, net::HTTPHeaderNames::kCookie);
    return request;
}

void WebPageLoad::keepCookies(const net::URLResponseRef& response) {
    net::HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(
        net::HTTPCookie::cookiesFromHeaderFields(response->allHeaderFields(), response->url()));
}

std::optional<net::URLRequest> WebPageLoad::willSendRequest(net::URLConnection&, const net::URLRequest& request,
                                                            const net::URLResponseRef& redirectResponse) {
    if (!redirectResponse || ended_) return withCookies(request);
    // Stored before withCookies runs below, so that the next request also carries cookies set by
    // the redirect itself.
    keepCookies(redirectResponse);
    // Kept alive through the handler, which may cancel this load.
    auto self = shared_from_this();
    if (handlers_.shouldRedirect(request)) return withCookies(request);
    interrupted_ = true;
    return std::nullopt;
}

void WebPageLoad::didReceiveResponse(net::URLConnection&, const net::URLResponseRef& response) {
    if (!interrupted_) keepCookies(response);
    response_ = response;
    // Each response starts afresh: bytes of an earlier one are dropped, and isText may be asked
    // again.
    body_.clear();
    textAsked_ = false;
}

void WebPageLoad::didReceiveData(net::URLConnection&, const Bytes& data) {
    if (ended_) return;
    // Subtracting cannot wrap, as the body never grows past the maximum. With a maximum of 100 and
    // 90 bytes held, 10 more pass and 11 fail the load.
    if (data.size() > handlers_.maxBodySize - body_.size()) {
        auto self = shared_from_this();
        cancel();
        body_.clear();
        handlers_.failed(net::URLError::make(net::URLError::kDataLengthExceedsMaximum));
        return;
    }
    body_.insert(body_.end(), data.begin(), data.end());
    if (isLongText()) finishWithBeginning();
}

bool WebPageLoad::isLongText() {
    // A body of exactly textLimit bytes goes on to didFinishLoading and counts as whole; one byte
    // more is needed to ask.
    if (textAsked_ || interrupted_ || body_.size() <= handlers_.textLimit || !handlers_.isText) return false;
    textAsked_ = true;
    // Telling the kind by the bytes reads them all: the limit's worth does.
    const Bytes leading(body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(handlers_.textLimit));
    return handlers_.isText(response_, leading);
}

void WebPageLoad::finishWithBeginning() {
    auto self = shared_from_this();
    cancel();
    body_.resize(handlers_.textLimit);
    handlers_.finished(response_, std::move(body_), false);
}

void WebPageLoad::didFailWithError(net::URLConnection&, const ErrorRef& error) {
    if (ended_) return;
    // Set before the handler runs, so that nothing it triggers can bring a second report.
    ended_ = true;
    auto self = shared_from_this();
    handlers_.failed(error);
}

void WebPageLoad::didFinishLoading(net::URLConnection&) {
    if (ended_) return;
    ended_ = true;
    auto self = shared_from_this();
    if (interrupted_) {
        handlers_.failed(Error::make(UIWebView::kWebKitErrorDomain, UIWebView::kFrameLoadInterruptedError,
                                     "Frame load interrupted"));
        return;
    }
    handlers_.finished(response_, std::move(body_), true);
}

}  // namespace velora::platform::ui
