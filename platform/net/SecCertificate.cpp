/*
 * Holds one OpenSSL X509 reference for its lifetime: fromPEMFile() reads it from disk and hands it
 * to the object, whose destructor releases it.
 */
#include "platform/net/SecCertificate.h"

#include <cstdio>

#include <openssl/pem.h>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

SecCertificate::SecCertificate(X509* certificate) : certificate_(certificate) {}

SecCertificate::~SecCertificate() { X509_free(certificate_); }

SecCertificateRef SecCertificate::fromPEMFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return nullptr;
    // Null when the file has no readable certificate block.
    X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    return certificate ? std::make_shared<SecCertificate>(certificate) : nullptr;
}

}  // namespace velora::platform::net
