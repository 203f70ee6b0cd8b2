#pragma once

#include "transport/Namespace.h"

namespace velora::transport {

// How a request uses its connection: the HTTP version it speaks, and whether
// it asks to keep the connection open for later requests, and how long.
struct TxConnectionOptions {
    bool useHTTPVersionOne = false;
    bool shouldAttemptPersistentConnection = true;
    double persistentConnectionTimeoutSeconds = 60.0;
};

}  // namespace velora::transport
