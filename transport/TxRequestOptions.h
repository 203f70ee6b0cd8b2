#pragma once

#include <vector>

#include "platform/net/SecCertificate.h"
#include "platform/net/SecIdentity.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The settings that shape one request's exchange: time-out and retries,
// HTTP version, certificate checks and client identity, connection reuse,
// compressed replies.
// A copy of the request and a HEAD request made for it take them all. They
// belong to the configuring thread until start, then to the network thread.
// New requests wait defaultTimeOutSeconds() (20 s unless set; any thread).
struct TxRequestOptions {
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);

    double timeOutSeconds = defaultTimeOutSeconds();
    int numberOfTimesToRetryOnTimeout = 0;
    bool useHTTPVersionOne = false;
    bool validatesSecureCertificate = true;
    // Presented, with the further certificates of its chain, when a secure
    // server asks for a client certificate.
    SecIdentityRef clientCertificateIdentity;
    std::vector<SecCertificateRef> clientCertificates;
    bool shouldAttemptPersistentConnection = true;
    double persistentConnectionTimeoutSeconds = 60.0;
    bool allowCompressedResponse = false;
};

}  // namespace velora::transport
