#pragma once

#include <string>
#include <vector>

#include "platform/net/SecCertificate.h"
#include "platform/net/SecIdentity.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// How a secure connection is opened: whether the server's chain is checked
// (and against which extra trusted authority), and which identity (with the
// further certificates of its chain) answers a request for a client
// certificate. A kept-alive connection serves only a stream whose settings
// are equal: identities and certificates compare as the same objects.
struct TLSClientSettings {
    bool validatesCertificateChain = true;
    std::string trustedAuthorityFile;
    SecIdentityRef clientIdentity;
    std::vector<SecCertificateRef> clientCertificates;

    bool operator==(const TLSClientSettings& other) const = default;
};

}  // namespace velora::platform::net
