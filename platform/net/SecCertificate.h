#pragma once

#include <memory>
#include <string>

#include <openssl/x509.h>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

class SecCertificate;
using SecCertificateRef = std::shared_ptr<const SecCertificate>;

// One X.509 certificate, as a client sends it after its own to complete its
// chain. Immutable; thread-safe.
class SecCertificate {
public:
    explicit SecCertificate(X509* certificate);  // takes the reference
    ~SecCertificate();
    SecCertificate(const SecCertificate&) = delete;
    SecCertificate& operator=(const SecCertificate&) = delete;

    // The first certificate of a PEM file; null when there is none.
    static SecCertificateRef fromPEMFile(const std::string& path);

    X509* x509() const { return certificate_; }

private:
    X509* certificate_;
};

}  // namespace velora::platform::net
