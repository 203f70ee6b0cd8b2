/*
 * Computes whole-buffer digests through libcrypto. The three plain digests share one template,
 * which pairs an algorithm with a fixed-size array, while the HMAC makes its own call. Both paths
 * throw unless OpenSSL succeeds and reports exactly the array's length.
 */
#include "platform/crypto/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

#include "platform/crypto/Namespace.h"

namespace velora::platform::crypto {

namespace {

// Output must be as large as the algorithm's digest, since the length is compared only after
// OpenSSL has written into it.
template <class Output>
Output evpDigest(const EVP_MD* algorithm, std::span<const std::uint8_t> bytes) {
    Output out{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, algorithm, nullptr) != 1 ||
        length != out.size()) {
        throw std::runtime_error("digest failed");
    }
    return out;
}

}  // namespace

Digest::Md5 Digest::md5(std::span<const std::uint8_t> bytes) { return evpDigest<Md5>(EVP_md5(), bytes); }

Digest::Sha1 Digest::sha1(std::span<const std::uint8_t> bytes) { return evpDigest<Sha1>(EVP_sha1(), bytes); }

Digest::Sha256 Digest::sha256(std::span<const std::uint8_t> bytes) {
    return evpDigest<Sha256>(EVP_sha256(), bytes);
}

Digest::Sha1 Digest::hmacSha1(std::span<const std::uint8_t> key, std::span<const std::uint8_t> bytes) {
    Sha1 out{};
    unsigned int length = 0;
    // HMAC returns a null pointer on failure, not a status of 1.
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), bytes.data(), bytes.size(), out.data(),
              &length) ||
        length != out.size()) {
        throw std::runtime_error("HMAC failed");
    }
    return out;
}

// Borrows the text without copying, so the characters must outlive the span.
std::span<const std::uint8_t> Digest::bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace velora::platform::crypto
