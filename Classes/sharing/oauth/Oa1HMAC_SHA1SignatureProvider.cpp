/*
 * Signs a text with HMAC-SHA1, using the secret as the key, and returns the digest as one line of
 * Base64.
 */
#include "Classes/sharing/oauth/Oa1HMAC_SHA1SignatureProvider.h"

#include "Classes/sharing/oauth/Oa1Base64LineEncode.h"
#include "platform/crypto/Digest.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {
// Base64 of a 20-byte digest: 28 characters, on one line.
constexpr std::size_t kEncodedBufferSize = 32;
}  // namespace

std::string Oa1HMAC_SHA1SignatureProvider::signClearText(std::string_view text, std::string_view secret) const {
    const crypto::Digest::Sha1 digest = crypto::Digest::hmacSha1(crypto::Digest::bytesOf(secret), crypto::Digest::bytesOf(text));
    char encoded[kEncodedBufferSize];
    // Goes in as the size of the buffer and comes back as the length used to build the returned
    // string.
    std::size_t length = sizeof encoded;
    Oa1Base64LineEncode(digest.data(), digest.size(), encoded, &length);
    return std::string(encoded, length);
}

}  // namespace velora::app
