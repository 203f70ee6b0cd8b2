#pragma once

#include <span>

#include "platform/foundation/Value.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// AES-128-ECB through OpenSSL, without padding: how the loopback
// authentication server encrypts its sign-in reply. Thread-safe.
class AesEcbCipher {
public:
    // The text must be whole 16-byte blocks and the key 16 bytes;
    // throws std::invalid_argument otherwise.
    static Bytes encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plain);
};

}  // namespace velora::testserver
