/*
 * Computes an MD5 over pieces, holding one OpenSSL context from construction to destruction;
 * failures of any step throw.
 */
#include "platform/crypto/Md5Context.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "platform/crypto/Namespace.h"

namespace velora::platform::crypto {

Md5Context::Md5Context() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_, EVP_md5(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context is released here.
        // Freeing null is harmless in OpenSSL.
        EVP_MD_CTX_free(context_);
        throw std::runtime_error("MD5 init failed");
    }
}

Md5Context::~Md5Context() { EVP_MD_CTX_free(context_); }

void Md5Context::update(std::span<const std::uint8_t> bytes) {
    if (EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1) throw std::runtime_error("MD5 update failed");
}

Digest::Md5 Md5Context::final() {
    Digest::Md5 out{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_, out.data(), &length) != 1 || length != out.size()) {
        throw std::runtime_error("MD5 final failed");
    }
    return out;
}

}  // namespace velora::platform::crypto
