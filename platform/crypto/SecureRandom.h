#pragma once

#include <cstddef>

#include "platform/foundation/Value.h"
#include "platform/crypto/Namespace.h"

namespace velora::platform::crypto {

// Cryptographically strong random bytes from OpenSSL. Safe on any thread.
class SecureRandom {
public:
    static Bytes bytes(std::size_t count);
};

}  // namespace velora::platform::crypto
