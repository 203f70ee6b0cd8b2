#pragma once

#include <cstdint>

#include "transport/Namespace.h"

namespace velora::transport {

// What a request accepts as its reply: a gzip body, and how large a body it
// keeps in memory.
struct TxResponseOptions {
    static constexpr std::uint64_t kDefaultMaxDataLength = 64ull << 20;

    bool allowCompressedResponse = false;
    // A reply body kept in memory (inflated, when it is) that grows past this
    // fails the request; one written to a file or handed to the delegate is
    // not held, so it is not limited.
    std::uint64_t maxResponseDataLength = kDefaultMaxDataLength;
    // A reply written to a file whose body grows past this fails the
    // request in the same way; none (0) for a download of any size.
    std::uint64_t maxFileDataLength = 0;
};

}  // namespace velora::transport
