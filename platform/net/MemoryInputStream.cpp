#include "platform/net/MemoryInputStream.h"

#include <algorithm>
#include <cstring>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

long MemoryInputStream::read(std::uint8_t* buffer, std::size_t size) {
    if (!bytes_) return 0;
    std::size_t count = std::min(size, bytes_->size() - offset_);
    if (count) std::memcpy(buffer, bytes_->data() + offset_, count);
    offset_ += count;
    if (count == 0) bytes_.reset();
    return static_cast<long>(count);
}

}  // namespace velora::platform::net
