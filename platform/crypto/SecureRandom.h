#pragma once

#include <cstddef>

#include "platform/foundation/Value.h"

// Cryptographically strong random bytes from OpenSSL. Safe on any thread.
class SecureRandom {
public:
    static Bytes bytes(std::size_t count);
};
