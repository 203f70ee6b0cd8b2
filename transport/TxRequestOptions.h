#pragma once

#include "transport/TxCertificateOptions.h"
#include "transport/TxConnectionOptions.h"
#include "transport/TxProxyOptions.h"
#include "transport/TxRedirectOptions.h"
#include "transport/TxResponseOptions.h"
#include "transport/TxTimeoutOptions.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The settings that shape one request's exchange, a value per concern.
// A copy of the request takes them all, and so does a HEAD request made for
// it, but for whether to follow redirects. They belong to the configuring
// thread until start, then to the network thread.
struct TxRequestOptions {
    TxTimeoutOptions timeouts;
    TxConnectionOptions connection;
    TxCertificateOptions certificates;
    TxResponseOptions response;
    TxProxyOptions proxy;
    TxRedirectOptions redirects;
};

}  // namespace velora::transport
