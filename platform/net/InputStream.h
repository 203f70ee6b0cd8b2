#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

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
    // Whether lend() can be used in place of read(): a stream that already
    // holds its bytes in memory hands them out without a copy.
    virtual bool lendsBytes() const { return false; }
    // Up to `size` of the next bytes, consumed as read() would consume them,
    // valid until the next lend, read or close; empty at the end.
    virtual std::span<const std::uint8_t> lend(std::size_t /*size*/) { return {}; }
};
using InputStreamRef = std::shared_ptr<InputStream>;

}  // namespace velora::platform::net
