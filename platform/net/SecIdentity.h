#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "platform/foundation/Value.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class SecIdentity;
using SecIdentityRef = std::shared_ptr<const SecIdentity>;

// A client identity: a certificate and its private key, which a secure
// connection presents when the server asks for a client certificate.
// Immutable; thread-safe. The key stays in memory only.
class SecIdentity {
public:
    SecIdentity(X509* certificate, EVP_PKEY* key);  // takes both references
    ~SecIdentity();
    SecIdentity(const SecIdentity&) = delete;
    SecIdentity& operator=(const SecIdentity&) = delete;

    // The identity of a PKCS #12 archive; null when it cannot be opened
    // with `password` or holds no certificate and key.
    static SecIdentityRef fromPKCS12(const Bytes& archive, const std::string& password);

    X509* certificate() const { return certificate_; }
    EVP_PKEY* privateKey() const { return key_; }

private:
    X509* certificate_;
    EVP_PKEY* key_;
};

}  // namespace velora::platform::net
