#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// One URL load whose caller waits for its end (URLConnection::
// sendSynchronousRequest). The load runs as an ordinary URLConnection on a
// loading thread of its own, shared by every synchronous load of the process,
// so the caller's run loop serves nothing meanwhile. The caller waits while
// the load makes progress; when nothing arrives for the request's time-out it
// stops the load and fails with URLError::kTimedOut. A load given a
// `maxLength` stops once it has that many bytes, which are then its data.
// Time is real time, which a manual clock does not change. Must not be
// called on the loading thread.
class SynchronousURLLoad : public URLConnectionDelegate, public std::enable_shared_from_this<SynchronousURLLoad> {
public:
    static std::optional<Bytes> run(const URLRequest& request, URLResponseRef* response, ErrorRef* error,
                                    std::size_t maxLength = std::numeric_limits<std::size_t>::max());

    void didReceiveResponse(URLConnection&, const URLResponseRef& response) override;
    void didReceiveData(URLConnection&, const Bytes& data) override;
    void didFailWithError(URLConnection&, const ErrorRef& error) override;
    void didFinishLoading(URLConnection&) override;

private:
    using SteadyClock = std::chrono::steady_clock;

    static RunLoop& loadingLoop();

    // Owned on the loading thread: made, cancelled and dropped there.
    URLConnectionRef connection_;

    std::mutex mutex_;
    std::condition_variable progressed_;
    SteadyClock::time_point lastProgress_ = SteadyClock::now();
    bool ended_ = false;
    std::size_t maxLength_ = std::numeric_limits<std::size_t>::max();
    URLResponseRef response_;
    Bytes data_;
    ErrorRef error_;

    void start(const URLRequest& request);
    // False when the time-out passed with nothing received.
    bool waitForEnd(std::chrono::duration<double> timeout);
    void stop();
    void progress(const std::function<void()>& change);
};

}  // namespace velora::platform::net
