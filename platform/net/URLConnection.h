#pragma once

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/net/URLConnectionDelegate.h"
#include "platform/net/URLProtocol.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class URLConnection;
using URLConnectionRef = std::shared_ptr<URLConnection>;

// One URL load on the run loop of the thread that starts it. Each request,
// the first and every redirect, goes to the latest registered URLProtocol
// that takes it, else to the system's own handlers of HTTP (HTTPURLProtocol)
// and files (FileURLProtocol).
// Redirects are put to the delegate (willSendRequest) and then loaded as new
// requests, at most kMaximumRedirects times. A request nothing takes fails
// with URLError::kUnsupportedURL. A load that hears nothing (no reply, no
// data) for the request's time-out fails with URLError::kTimedOut. The
// delegate is not owned; the caller keeps the connection while it loads, and
// dropping it stops the load.
class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    static constexpr int kMaximumRedirects = 16;

    // The load begins on this thread's run loop's next pass.
    static URLConnectionRef connectionWithRequest(const URLRequest& request,
                                                  std::weak_ptr<URLConnectionDelegate> delegate);
    ~URLConnection();

    // Stops the load; the delegate hears nothing more.
    void cancel();

    // Loads `request` to its end while the calling thread waits (see
    // SynchronousURLLoad): the body of whatever reply came, any status, or
    // none when the load failed or went silent for the request's time-out.
    // Blocks the calling thread, the main thread included.
    static std::optional<Bytes> sendSynchronousRequest(const URLRequest& request, URLResponseRef* response = nullptr,
                                                       ErrorRef* error = nullptr);

private:
    class ProtocolClient;
    friend class ProtocolClient;

    URLConnection(std::weak_ptr<URLConnectionDelegate> delegate);

    std::weak_ptr<URLConnectionDelegate> delegate_;
    std::shared_ptr<ProtocolClient> client_;
    URLProtocolRef protocol_;
    int redirects_ = 0;
    bool ended_ = false;
    double timeoutSeconds_ = 0;
    TimePoint lastNews_;
    TimerRef silenceTimer_;

    void send(const URLRequest& request, const URLResponseRef& redirectResponse);
    void startProtocol(const URLRequest& request);
    void redirect(const URLRequest& request, const URLResponseRef& redirectResponse);
    void end();
    void markEnded();
    void awaitNews();
    void armSilenceTimer();
    void silenceTimerFired();
    void timeOut();
    bool isCurrent(const URLProtocol& protocol) const { return !ended_ && protocol_.get() == &protocol; }
};

}  // namespace velora::platform::net
