#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/Value.h"
#include "platform/crypto/Namespace.h"

namespace velora::platform::crypto {

// AES-256-GCM over OpenSSL's libcrypto, for small secrets kept at rest. A
// sealed box is a fresh random nonce, the ciphertext and the tag, so one key
// may seal many boxes. Stateless; safe on any thread.
class AesGcm {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;

    // Throws std::invalid_argument for a key of another size.
    static Bytes seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plaintext);
    // Nothing when the box is cut short, altered, or sealed under another key.
    static std::optional<Bytes> open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> box);
};

}  // namespace velora::platform::crypto
