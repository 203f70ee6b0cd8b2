/*
 * Fills a new buffer from OpenSSL's generator, throwing on failure so that no unfilled bytes are
 * returned.
 */
#include "platform/crypto/SecureRandom.h"

#include <openssl/rand.h>

#include <climits>
#include <stdexcept>

#include "platform/crypto/Namespace.h"

namespace velora::platform::crypto {

Bytes SecureRandom::bytes(std::size_t count) {
    // RAND_bytes takes its count as an int.
    if (count > INT_MAX) throw std::length_error("too many random bytes");
    Bytes out(count);
    if (count && RAND_bytes(out.data(), static_cast<int>(count)) != 1) {
        throw std::runtime_error("random generator failed");
    }
    return out;
}

}  // namespace velora::platform::crypto
