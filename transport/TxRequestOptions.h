#pragma once

#include <cstdint>
#include <vector>

#include "platform/net/SecCertificate.h"
#include "platform/net/SecIdentity.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The settings that shape one request's exchange: time-outs and retries,
// HTTP version, certificate checks and client identity, connection reuse,
// compressed replies, the size of a reply kept in memory.
// A copy of the request and a HEAD request made for it take them all. They
// belong to the configuring thread until start, then to the network thread.
// New requests wait defaultTimeOutSeconds() (20 s unless set; any thread).
struct TxRequestOptions {
    static constexpr std::uint64_t kDefaultMaxResponseDataLength = 64ull << 20;

    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);

    double timeOutSeconds = defaultTimeOutSeconds();
    // The longest one exchange (an attempt, a redirect) may take to bring its
    // whole reply, however steadily the bytes come; 0: only inactivity
    // (timeOutSeconds) times it out.
    double replyTimeLimitSeconds = 0;
    // A reply body kept in memory (inflated, when it is) that grows past this
    // fails the request; one written to a file or handed to the delegate is
    // not held, so it is not limited.
    std::uint64_t maxResponseDataLength = kDefaultMaxResponseDataLength;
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
