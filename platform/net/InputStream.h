#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/foundation/Error.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// A source of bytes read in pieces, such as a request body sent by a read
// stream. Single-threaded.
class InputStream {
public:
    virtual ~InputStream() = default;
    virtual void open() {}
    virtual void close() {}
    // Up to `size` bytes into `buffer`: the count, 0 at the end, -1 on error.
    virtual long read(std::uint8_t* buffer, std::size_t size) = 0;
    virtual ErrorRef streamError() const { return nullptr; }
};
using InputStreamRef = std::shared_ptr<InputStream>;

}  // namespace velora::platform::net
