/*
 * Carries out one load as one exchange on a read stream and turns the stream's events into calls
 * to the protocol client. startLoading() builds the message and opens the stream; handleEvent()
 * first waits for the whole head, then passes body bytes on, and ends in finish() or fail(). done_
 * marks the load as over, whether by its end, an error, a redirect or stopLoading(), and later
 * events are ignored. It is set and the stream closed before the client hears of a redirect, the
 * end or a failure, so the client may call back into this object.
 */
#include "platform/net/HTTPURLProtocol.h"

#include <array>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/MemoryInputStream.h"
#include "platform/net/StreamError.h"
#include "platform/net/URLError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr std::size_t kReadBufferSize = 16 * 1024;

bool isRedirectStatus(int status) { return status == 301 || status == 302 || status == 303 || status == 307; }

// The server's host turned the connection away: nothing was exchanged.
bool isRefusal(const ErrorRef& error) {
    return error && error->domain() == StreamError::kPOSIXDomain && error->code() == StreamError::kConnectionRefused;
}

}  // namespace

bool HTTPURLProtocol::methodCarriesBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH";
}

bool HTTPURLProtocol::canInitWithRequest(const URLRequest& request) {
    const std::string& scheme = request.url().scheme();
    return scheme == "http" || scheme == "https";
}

HTTPURLProtocol::HTTPURLProtocol(const URLRequest& request, std::shared_ptr<URLProtocolClient> client)
    : URLProtocol(request, std::move(client)) {}

HTTPURLProtocol::~HTTPURLProtocol() { closeStream(); }

void HTTPURLProtocol::startLoading() {
    const URLRequest& load = request();
    auto message = HTTPMessage::makeRequest(load.httpMethod(), load.url());
    for (const auto& [name, value] : load.allHTTPHeaderFields()) message->setHeaderFieldValue(name, value.string());
    if (load.httpBody().empty()) {
        // Without a length many servers read a POST's body until the
        // connection closes, as the platform's loading never lets happen.
        if (methodCarriesBody(load.httpMethod())) message->setHeaderFieldValue("Content-Length", "0");
        stream_ = HTTPReadStream::createForHTTPRequest(message);
    } else {
        // Taken from the body itself and set after the request's own fields have been copied. The
        // stream reads the shared bytes in place, so they must not change while they are sent.
        message->setHeaderFieldValue(HTTPHeaderNames::kContentLength, std::to_string(load.httpBody().size()));
        stream_ = HTTPReadStream::createForStreamedHTTPRequest(message, std::make_shared<MemoryInputStream>(load.sharedHTTPBody()));
    }
    // The stream keeps the callback and this object keeps the stream, so a strong reference here
    // would be a cycle that frees neither. shared_from_this() also requires that a shared_ptr
    // already owns this object.
    std::weak_ptr<URLProtocol> weakSelf = shared_from_this();
    stream_->setClient(HTTPReadStream::kHasBytesAvailable | HTTPReadStream::kErrorOccurred | HTTPReadStream::kEndEncountered,
                       [weakSelf](int event) {
                           if (auto self = weakSelf.lock()) static_cast<HTTPURLProtocol&>(*self).handleEvent(event);
                       });
    stream_->scheduleInRunLoop(RunLoop::current(), RunLoop::kCommonModes);
    if (!stream_->open()) fail(URLError::make(URLError::kCannotConnectToHost));
}

void HTTPURLProtocol::stopLoading() {
    done_ = true;
    closeStream();
}

// Can be called repeatedly: once stream_ is null it does nothing. The client is removed first, so
// that closing brings no further event into this object.
void HTTPURLProtocol::closeStream() {
    if (!stream_) return;
    stream_->setClient(0, nullptr);
    stream_->unscheduleFromRunLoop();
    stream_->close();
    stream_.reset();
}

void HTTPURLProtocol::handleEvent(int event) {
    if (done_) return;
    if (event == HTTPReadStream::kErrorOccurred) {
        ErrorRef cause = stream_->error();
        fail(URLError::make(isRefusal(cause) ? URLError::kCannotConnectToHost : URLError::kNetworkConnectionLost, cause));
        return;
    }
    if (!response_ && !readResponseHead()) {
        // readResponseHead() also answers false for a redirect, which has set done_ and is no
        // failure. Otherwise the stream ended before a complete head; on a bytes event the load
        // just waits for more.
        if (event == HTTPReadStream::kEndEncountered && !done_) fail(URLError::make(URLError::kBadServerResponse));
        return;
    }
    passOnBody();
    // Bytes still buffered go out before the end is reported. If the client stopped the load while
    // receiving them, finish() sees done_ and stays silent.
    if (event == HTTPReadStream::kEndEncountered) finish();
}

// False when the load goes no further here (a redirect, or no head yet).
bool HTTPURLProtocol::readResponseHead() {
    HTTPMessageRef head = stream_->responseHeader();
    if (!head || !head->isHeaderComplete()) return false;
    // Must be set before redirectRequest(), which reads the status and Location from it.
    response_ = std::make_shared<URLResponse>(request().url(), head->statusCode(), *head->copyAllHeaderFields());
    if (auto next = redirectRequest()) {
        done_ = true;
        closeStream();
        client()->wasRedirectedToRequest(*this, *next, response_);
        return false;
    }
    client()->didReceiveResponse(*this, response_, URLCacheStorageAllowed);
    return true;
}

std::optional<URLRequest> HTTPURLProtocol::redirectRequest() const {
    if (!isRedirectStatus(response_->statusCode())) return std::nullopt;
    auto location = response_->valueForHTTPHeaderField(HTTPHeaderNames::kLocation);
    // Without a Location that can be parsed, the redirect reply is delivered as an ordinary
    // response, body included.
    if (!location) return std::nullopt;
    auto target = Url::parse(*location, request().url());
    if (!target) return std::nullopt;
    URLRequest next = request();
    next.setURL(*target);
    int status = response_->statusCode();
    // A 302 after a POST drops method, body and Content-Type; a 302 after a PUT, or a 307 after a
    // POST, repeats the request unchanged at the new address.
    if (status == 303 || (status != 307 && request().httpMethod() == "POST")) {
        next.setHTTPMethod(URLRequest::kDefaultMethod);
        next.setHTTPBody({});
        next.setValueForHTTPHeaderField(std::nullopt, HTTPHeaderNames::kContentType);
    }
    return next;
}

void HTTPURLProtocol::passOnBody() {
    std::array<std::uint8_t, kReadBufferSize> buffer;
    // Each round checks again, because didLoadData() may lead to stopLoading(), which resets
    // stream_.
    while (!done_ && stream_ && stream_->hasBytesAvailable()) {
        long count = stream_->read(buffer.data(), buffer.size());
        if (count <= 0) return;
        client()->didLoadData(*this, Bytes(buffer.begin(), buffer.begin() + count));
    }
}

void HTTPURLProtocol::finish() {
    if (done_) return;
    done_ = true;
    closeStream();
    client()->didFinishLoading(*this);
}

void HTTPURLProtocol::fail(const ErrorRef& error) {
    done_ = true;
    closeStream();
    client()->didFailWithError(*this, error);
}

}  // namespace velora::platform::net
