#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <openssl/ssl.h>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The OpenSSL client contexts of every secure stream: one that verifies the
// peer's chain against the system's authorities (SystemTrustStore, read once
// per process and only when needed) plus an optional extra authority file (a setting, so a private test authority can be trusted), and
// one that does not verify (for requests that turn validation off).
// Thread-safe; contexts are made on first use and rebuilt after a change.
class TLSContext {
public:
    static void setExtraTrustedAuthorityFile(const std::string& path);
    static std::string extraTrustedAuthorityFile();

    // A new reference to the shared context; the caller frees it.
    static SSL_CTX* acquire(bool validatesCertificateChain);

private:
    static std::mutex& mutex();
    static SSL_CTX* build(bool validates, const std::string& extraAuthorityFile);
};

}  // namespace velora::platform::net
