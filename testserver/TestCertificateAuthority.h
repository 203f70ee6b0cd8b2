#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// A certificate authority made up on the spot, and a server certificate it
// signed for "localhost" and 127.0.0.1. Both live in a fresh temporary folder
// (the server key readable by the owner only) that goes with the object, so
// nothing secret outlives a run. Clients trust caCertificatePath() to verify
// the loopback servers.
class TestCertificateAuthority {
public:
    using CertificatePtr = std::unique_ptr<X509, decltype(&X509_free)>;
    using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

    // Throws std::runtime_error when OpenSSL or the file system fails.
    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::string& caCertificatePath() const { return caCertificatePath_; }
    const std::string& serverCertificatePath() const { return serverCertificatePath_; }
    const std::string& serverKeyPath() const { return serverKeyPath_; }
    X509* serverCertificate() const { return serverCertificate_.get(); }
    EVP_PKEY* serverKey() const { return serverKey_.get(); }

private:
    std::string folder_;
    KeyPtr caKey_;
    CertificatePtr caCertificate_;
    KeyPtr serverKey_;
    CertificatePtr serverCertificate_;
    std::string caCertificatePath_;
    std::string serverCertificatePath_;
    std::string serverKeyPath_;

    void writeFiles();
};

}  // namespace velora::testserver
