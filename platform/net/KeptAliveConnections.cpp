/*
 * Holds one process-wide map from stream number to idle connection, with each access made under
 * one mutex. A connection enters through park() and leaves through take() or release().
 */
#include "platform/net/KeptAliveConnections.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

std::mutex& KeptAliveConnections::mutex() {
    static std::mutex lock;
    return lock;
}

std::map<int, KeptAliveConnections::ConnectionRef>& KeptAliveConnections::parked() {
    static auto* connections = new std::map<int, ConnectionRef>();  // outlives streams closed at exit
    return *connections;
}

void KeptAliveConnections::park(int streamID, ConnectionRef connection) {
    std::lock_guard guard(mutex());
    // A connection already parked under this number is replaced, and the map lets go of it.
    parked()[streamID] = std::move(connection);
}

KeptAliveConnections::ConnectionRef KeptAliveConnections::take(int streamID, const std::string& scheme,
                                                               const std::string& host, int port,
                                                               const TLSClientSettings& tls) {
    std::lock_guard guard(mutex());
    auto found = parked().find(streamID);
    if (found == parked().end()) return nullptr;
    // Removed before it is checked, so a connection that does not match or has closed is dropped,
    // not offered again.
    ConnectionRef connection = std::move(found->second);
    parked().erase(found);
    if (!connection->matches(scheme, host, port, tls) || !connection->isIdleAndOpen()) return nullptr;
    return connection;
}

void KeptAliveConnections::release(int streamID, const ConnectionRef& connection) {
    std::lock_guard guard(mutex());
    auto found = parked().find(streamID);
    // Compared by identity, since another stream may since have parked a different connection
    // under the number.
    if (found != parked().end() && found->second == connection) parked().erase(found);
}

}  // namespace velora::platform::net
