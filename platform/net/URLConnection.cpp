/*
 * Drives one load through a succession of protocol objects, one for each request. send asks the
 * delegate, startProtocol picks a handler and starts it, and the handler reports through
 * ProtocolClient, which passes news to the delegate or turns a redirect into another send on a
 * later run loop pass. protocol_ and ended_ together decide whose reports still count. A delegate
 * may cancel or drop the connection from inside a callback, so the end is marked before it is
 * reported, and posted tasks and timers hold the connection weakly.
 */
#include "platform/net/URLConnection.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/FileURLProtocol.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/net/SynchronousURLLoad.h"
#include "platform/net/URLError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Hands the reports of the connection's current protocol to its delegate;
// reports of a protocol the connection has left behind are dropped.
class URLConnection::ProtocolClient : public URLProtocolClient {
public:
    // The connection owns this client, so the way back is weak; a strong one would form a cycle
    // and the destructor that stops the load would not run.
    explicit ProtocolClient(std::weak_ptr<URLConnection> connection) : connection_(std::move(connection)) {}

    void wasRedirectedToRequest(URLProtocol& protocol, const URLRequest& request,
                                const URLResponseRef& redirectResponse) override {
        if (auto connection = currentFor(protocol)) connection->redirect(request, redirectResponse);
    }
    void didReceiveResponse(URLProtocol& protocol, const URLResponseRef& response, URLCacheStoragePolicy) override {
        report(protocol, [&](URLConnection& connection, URLConnectionDelegate& delegate) {
            // Comes before the delegate's call, which may cancel: awaitNews afterwards would find
            // the timer invalid and arm a new one for an ended load.
            connection.awaitNews();
            delegate.didReceiveResponse(connection, response);
        });
    }
    void didLoadData(URLProtocol& protocol, const Bytes& data) override {
        report(protocol, [&](URLConnection& connection, URLConnectionDelegate& delegate) {
            connection.awaitNews();
            delegate.didReceiveData(connection, data);
        });
    }
    void didFinishLoading(URLProtocol& protocol) override {
        if (auto connection = currentFor(protocol)) {
            // Marked first, so that further reports made during the delegate's callback are
            // dropped. protocol_ stays in place because the reporting protocol is still on the
            // stack.
            connection->markEnded();
            if (auto delegate = connection->delegate_.lock()) delegate->didFinishLoading(*connection);
        }
    }
    void didFailWithError(URLProtocol& protocol, const ErrorRef& error) override {
        if (auto connection = currentFor(protocol)) {
            connection->markEnded();
            if (auto delegate = connection->delegate_.lock()) delegate->didFailWithError(*connection, error);
        }
    }

private:
    std::weak_ptr<URLConnection> connection_;

    // The strong reference returned keeps the connection alive through the whole report, even if
    // the delegate lets go of its own. Null means the connection is gone, has ended or has moved
    // to another protocol.
    std::shared_ptr<URLConnection> currentFor(const URLProtocol& protocol) const {
        auto connection = connection_.lock();
        return connection && connection->isCurrent(protocol) ? connection : nullptr;
    }
    template <class Report>
    void report(const URLProtocol& protocol, Report report) {
        auto connection = currentFor(protocol);
        auto delegate = connection ? connection->delegate_.lock() : nullptr;
        if (delegate) report(*connection, *delegate);
    }
};

URLConnectionRef URLConnection::connectionWithRequest(const URLRequest& request,
                                                      std::weak_ptr<URLConnectionDelegate> delegate) {
    URLConnectionRef connection(new URLConnection(std::move(delegate)));
    // Made after the connection because it needs a weak pointer to it, which exists only once a
    // shared_ptr owns the object.
    connection->client_ = std::make_shared<ProtocolClient>(connection);
    std::weak_ptr<URLConnection> weakConnection = connection;
    // Waiting for a later pass lets the caller store the connection before the delegate hears from
    // it. If it is dropped by then the task does nothing, and if it is cancelled send returns at
    // once.
    RunLoop::current().post([weakConnection, request] {
        if (auto connection = weakConnection.lock()) connection->send(request, nullptr);
    });
    return connection;
}

URLConnection::URLConnection(std::weak_ptr<URLConnectionDelegate> delegate) : delegate_(std::move(delegate)) {}

URLConnection::~URLConnection() { end(); }

void URLConnection::cancel() { end(); }

std::optional<Bytes> URLConnection::sendSynchronousRequest(const URLRequest& request, URLResponseRef* response,
                                                           ErrorRef* error) {
    return SynchronousURLLoad::run(request, response, error);
}

// ended_ is set before stopLoading, so whatever the protocol reports while stopping is dropped. A
// second run, such as the destructor after cancel, finds protocol_ null and does nothing more.
void URLConnection::end() {
    markEnded();
    if (protocol_) protocol_->stopLoading();
    protocol_.reset();
}

void URLConnection::markEnded() {
    ended_ = true;
    if (silenceTimer_) silenceTimer_->invalidate();
}

// A server that takes the connection and then says nothing would otherwise
// hold the load, and everyone waiting on it, for ever. News only moves the
// deadline: a timer made and dropped for every piece of data would cost the
// run loop a sweep of its timers each time.
void URLConnection::awaitNews() {
    lastNews_ = Clock::current().now();
    if (!silenceTimer_ || !silenceTimer_->isValid()) armSilenceTimer();
}

void URLConnection::armSilenceTimer() {
    std::weak_ptr<URLConnection> weakSelf = weak_from_this();
    silenceTimer_ = RunLoop::current().performAt(lastNews_ + seconds(timeoutSeconds_), [weakSelf] {
        if (auto connection = weakSelf.lock()) connection->silenceTimerFired();
    });
}

// The timer may fire early because news moved only lastNews_. With a time-out of 60 seconds, a
// timer armed at 0 and data at 50, it fires at 60, sees 10 seconds of silence and is armed again
// for 110.
void URLConnection::silenceTimerFired() {
    if (Clock::current().now() - lastNews_ < seconds(timeoutSeconds_)) {
        armSilenceTimer();
    } else {
        timeOut();
    }
}

void URLConnection::timeOut() {
    if (ended_) return;
    // Stops the protocol before the delegate hears of the time-out, so no late data can follow the
    // error.
    end();
    if (auto delegate = delegate_.lock()) delegate->didFailWithError(*this, URLError::make(URLError::kTimedOut));
}

// ended_ is checked twice: the load may be cancelled before this pass, and again by the delegate
// inside willSendRequest. Without a delegate the request goes out unchanged.
void URLConnection::send(const URLRequest& request, const URLResponseRef& redirectResponse) {
    if (ended_) return;
    auto delegate = delegate_.lock();
    std::optional<URLRequest> accepted = delegate ? delegate->willSendRequest(*this, request, redirectResponse)
                                                  : std::optional<URLRequest>(request);
    if (ended_) return;
    if (accepted) {
        startProtocol(*accepted);
        return;
    }
    // The delegate has refused the request. A refused redirect is delivered as the reply, without
    // a body; a refused first request has no response to give and ends without a report.
    markEnded();
    if (!redirectResponse || !delegate) return;
    delegate->didReceiveResponse(*this, redirectResponse);
    delegate->didFinishLoading(*this);
}

void URLConnection::startProtocol(const URLRequest& request) {
    auto registered = URLProtocol::classForRequest(request);
    if (registered) {
        // A registered protocol gets the request in its canonical form, while the built-in
        // handlers below get it as it came.
        protocol_ = registered->make(registered->canonicalRequestForRequest(request), client_);
    } else if (HTTPURLProtocol::canInitWithRequest(request)) {
        protocol_ = std::make_shared<HTTPURLProtocol>(request, client_);
    } else if (FileURLProtocol::canInitWithRequest(request)) {
        protocol_ = std::make_shared<FileURLProtocol>(request, client_);
    } else {
        markEnded();
        if (auto delegate = delegate_.lock()) delegate->didFailWithError(*this, URLError::make(URLError::kUnsupportedURL));
        return;
    }
    // Set before awaitNews, which reckons the deadline from it; zero or a negative interval means
    // the default. The timer in turn is armed before startLoading, since a protocol may end inside
    // that call and markEnded must find the timer to invalidate it.
    timeoutSeconds_ = request.timeoutInterval() > 0 ? request.timeoutInterval() : URLRequest::kDefaultTimeoutInterval;
    awaitNews();
    // Kept for the call: a protocol that ends at once may be replaced from inside it.
    auto starting = protocol_;
    starting->startLoading();
}

void URLConnection::redirect(const URLRequest& request, const URLResponseRef& redirectResponse) {
    // The protocol reporting the redirect is still on the stack: it is let go on the next pass.
    auto finished = std::move(protocol_);
    // The move left protocol_ null, so the old protocol is no longer current and its reports while
    // stopping are dropped.
    finished->stopLoading();
    // The count runs over the whole load: 16 redirects are followed and the 17th fails.
    if (++redirects_ > kMaximumRedirects) {
        markEnded();
        if (auto delegate = delegate_.lock()) delegate->didFailWithError(*this, URLError::make(URLError::kTooManyRedirects));
        // The empty task exists only to hold the old protocol until the stack has unwound.
        RunLoop::current().post([finished] {});
        return;
    }
    std::weak_ptr<URLConnection> weakSelf = weak_from_this();
    RunLoop::current().post([weakSelf, finished, request, redirectResponse] {
        if (auto connection = weakSelf.lock()) connection->send(request, redirectResponse);
    });
}

}  // namespace velora::platform::net
