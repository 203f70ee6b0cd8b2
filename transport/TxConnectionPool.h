#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/foundation/Url.h"
#include "transport/Namespace.h"

namespace velora::transport {

// One kept-alive (or in-use) connection of the pool.
struct TxConnectionRecord {
    int id = 0;
    std::string host;
    int port = 0;  // as the URL names it: 0 when it names none
    std::string scheme;
    std::optional<std::uint32_t> request;  // the request using it; none while idle
    HTTPReadStreamRef stream;              // the stream last opened on it
    std::optional<TimePoint> expires;      // set when its first exchange ends
};
using TxConnectionRecordRef = std::shared_ptr<TxConnectionRecord>;

// The process-wide pool of persistent-connection records every request
// chooses from, with the count of scheduled streams behind the application's
// network activity indicator (shown with the first scheduled stream, hidden
// by a check half a second after a stream stopped that finds none running).
// Every member takes the pool's recursive lock, which callers may also hold
// around a sequence of calls (after a request's own lock, never before it).
class TxConnectionPool {
public:
    static TxConnectionPool& shared();

    std::recursive_mutex& lock() { return lock_; }

    // Closes and drops idle records whose time is up (or that never got one).
    void expirePersistentConnections();

    struct Choice {
        TxConnectionRecordRef record;
        HTTPReadStreamRef previousStream;
    };
    // Keeps `current` when it still fits `url` and is free, else takes the
    // last free record of the same scheme, host and port, else makes a new
    // one; attaches `requestID` (numbered here when 0) and `stream`.
    Choice choose(TxConnectionRecordRef current, const Url& url, std::uint32_t& requestID,
                  const HTTPReadStreamRef& stream);
    // The exchange on `record` ended: free it for `keepSeconds`.
    void release(const TxConnectionRecordRef& record, double keepSeconds);
    void setExpiry(const TxConnectionRecordRef& record, double keepSeconds);
    // The exchange failed or is retried elsewhere: the record leaves the pool
    // and lets go of its stream.
    void abandon(const TxConnectionRecordRef& record);

    std::vector<TxConnectionRecordRef> records();

    // Whether a reply lets its connection be kept, and for how long
    // (`timeoutSeconds` is replaced by the server's "Keep-Alive" time-out).
    static bool replyAllowsReuse(const std::string& httpVersion, const std::optional<std::string>& connection,
                                 const std::optional<std::string>& keepAlive, double& timeoutSeconds);

    void streamScheduled();
    void streamUnscheduled();
    bool isNetworkInUse();
    void setShouldUpdateNetworkActivityIndicator(bool update);

private:
    std::recursive_mutex lock_;
    std::vector<TxConnectionRecordRef> pool_;
    int lastConnectionNumber_ = 0;
    std::uint32_t lastRequestNumber_ = 0;
    int scheduledStreamCount_ = 0;
    bool shouldUpdateNetworkActivityIndicator_ = true;
    bool hideCheckPending_ = false;
    // Half a second after the last stream ended.
    TimePoint hideDue_{};

    bool fits(const TxConnectionRecord& record, const Url& url) const;
    TxConnectionRecordRef keepCurrent(TxConnectionRecordRef current, const Url& url);
    TxConnectionRecordRef lastFreeMatch(const Url& url) const;
    void hideNetworkActivityIndicatorWhenDue();
    static void showNetworkActivityIndicator(bool visible);
};

}  // namespace velora::transport
