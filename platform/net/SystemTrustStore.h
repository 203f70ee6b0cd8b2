#pragma once

#include <string>

#include <openssl/x509_vfy.h>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The system's certificate authorities (OpenSSL's default bundle file and
// hashed folder, or those SSL_CERT_FILE and SSL_CERT_DIR name), read once per
// process, on the first verification that needs an authority not found
// otherwise, and shared by every verifying store. Reading the bundle costs
// tens of milliseconds, which a peer trusted through an extra authority (the
// loopback service) then never pays. Thread-safe.
class SystemTrustStore {
public:
    // A new store (the caller frees it) that trusts the system's authorities
    // and those of `extraAuthorityFile` when one is named.
    static X509_STORE* newVerifyingStore(const std::string& extraAuthorityFile);

private:
    // The shared store with the default paths, read when first asked.
    static X509_STORE* systemStore();
    static X509_LOOKUP_METHOD* lookupMethod();
    static int lookUpBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name, X509_OBJECT* found);
};

}  // namespace velora::platform::net
