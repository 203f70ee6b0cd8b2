#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/SocketConnection.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Idle kept-alive connections, each parked under the connection number of
// the stream that last used it ("TxStreamID"): only a later stream with the
// same number, to the same server with the same TLS settings (a connection
// opened without checking the certificate never serves a stream that checks
// it), may take it over, so two numbers never share a socket.
// Thread-safe.
class KeptAliveConnections {
public:
    using ConnectionRef = std::shared_ptr<SocketConnection>;

    static void park(int streamID, ConnectionRef connection);
    // The connection parked under `streamID` when it leads to the same server
    // with the same TLS settings and is still open; it is no longer parked
    // afterwards.
    static ConnectionRef take(int streamID, const std::string& scheme, const std::string& host, int port,
                              const TLSClientSettings& tls);
    // Forgets `connection` if it is still parked (its last stream closed).
    static void release(int streamID, const ConnectionRef& connection);

private:
    static std::mutex& mutex();
    static std::map<int, ConnectionRef>& parked();
};

}  // namespace velora::platform::net
