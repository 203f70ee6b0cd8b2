#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/net/InputStream.h"
#include "transport/TxConnectionPool.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The connection one exchange runs on: the read stream that sends the
// request message (and its body) and reads the reply, attached to a record
// of the process-wide connection pool when persistent connections are tried
// (so a kept-alive connection is reused), and scheduled on the request's
// loop while the bandwidth budget allows. Owned by one request and used on
// its network thread under its lock; info() may be read on any thread (the
// pool's lock).
class TxExchangeConnection {
public:
    using EventHandler = std::function<void(int event)>;
    static constexpr int kStreamEvents =
        HTTPReadStream::kHasBytesAvailable | HTTPReadStream::kErrorOccurred | HTTPReadStream::kEndEncountered;

    const HTTPReadStreamRef& readStream() const { return readStream_; }
    bool isScheduled() const { return isScheduled_; }
    bool canBeReused() const { return canBeReused_; }
    void setCanBeReused(bool reusable) { canBeReused_ = reusable; }
    TxConnectionRecordRef info() const;
    std::uint32_t requestID() const { return requestID_; }

    // A new, unscheduled stream for `message`, sending `body` when there is one.
    bool create(const HTTPMessageRef& message, const InputStreamRef& body);
    // Attaches the stream to a pooled connection for `url`, unless it has no
    // host or scheme (then reuse is turned off); answers the stream the
    // connection carried before, if any.
    HTTPReadStreamRef choosePooledConnection(const Url& url, bool& attemptPersistentConnection);
    // False when already scheduled (or without a stream).
    bool schedule(RunLoop& loop, const std::string& mode, EventHandler handler);
    void unschedule();
    // Lets go of the stream, closing it unless its connection is reused.
    void destroy();
    // Closes the stream whatever its connection.
    void close();
    // The connection leaves the pool; `forget` also drops the record.
    void abandon(bool forget);
    // The exchange ended: the record is freed for `keepSeconds` (the stream
    // unscheduled first unless its connection is reused).
    void release(double keepSeconds);
    void keepFor(double keepSeconds);

private:
    HTTPReadStreamRef readStream_;
    bool isScheduled_ = false;
    bool canBeReused_ = false;
    TxConnectionRecordRef info_;
    std::uint32_t requestID_ = 0;
};

}  // namespace velora::transport
