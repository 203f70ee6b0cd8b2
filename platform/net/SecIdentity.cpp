/*
 * Unpacks a PKCS #12 archive into a certificate and private key, which the object then owns and
 * frees together.
 */
#include "platform/net/SecIdentity.h"

#include <openssl/pkcs12.h>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

SecIdentity::SecIdentity(X509* certificate, EVP_PKEY* key) : certificate_(certificate), key_(key) {}

SecIdentity::~SecIdentity() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

SecIdentityRef SecIdentity::fromPKCS12(const Bytes& archive, const std::string& password) {
    const unsigned char* bytes = archive.data();
    // d2i_PKCS12 moves the pointer it is given, hence the local copy.
    PKCS12* pkcs12 = d2i_PKCS12(nullptr, &bytes, static_cast<long>(archive.size()));
    if (!pkcs12) return nullptr;
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    const bool parsed = PKCS12_parse(pkcs12, password.c_str(), &key, &certificate, nullptr) == 1;
    PKCS12_free(pkcs12);
    if (!parsed || !key || !certificate) {
        // Parsing can succeed with only one half present; both free functions accept null.
        EVP_PKEY_free(key);
        X509_free(certificate);
        return nullptr;
    }
    return std::make_shared<SecIdentity>(certificate, key);
}

}  // namespace velora::platform::net
