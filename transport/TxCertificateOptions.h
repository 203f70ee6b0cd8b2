#pragma once

#include <vector>

#include "platform/net/SecCertificate.h"
#include "platform/net/SecIdentity.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The certificates of a secure exchange: whether the server's chain is
// checked, and what the request shows when the server asks for a client
// certificate.
struct TxCertificateOptions {
    bool validatesSecureCertificate = true;
    // Presented, with the further certificates of its chain, when a secure
    // server asks for a client certificate.
    SecIdentityRef clientCertificateIdentity;
    std::vector<SecCertificateRef> clientCertificates;
};

}  // namespace velora::transport
