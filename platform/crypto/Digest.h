#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/crypto/Namespace.h"

namespace velora::platform::crypto {

// The platform's one-shot digests (MD5, SHA-1, SHA-256) and HMAC-SHA1 over
// OpenSSL's libcrypto. Stateless; safe on any thread.
class Digest {
public:
    using Md5 = std::array<std::uint8_t, 16>;
    using Sha1 = std::array<std::uint8_t, 20>;
    using Sha256 = std::array<std::uint8_t, 32>;

    static Md5 md5(std::span<const std::uint8_t> bytes);
    static Sha1 sha1(std::span<const std::uint8_t> bytes);
    static Sha256 sha256(std::span<const std::uint8_t> bytes);
    static Sha1 hmacSha1(std::span<const std::uint8_t> key, std::span<const std::uint8_t> bytes);

    // The bytes of a text, for the forms above.
    static std::span<const std::uint8_t> bytesOf(std::string_view text);
};

}  // namespace velora::platform::crypto
