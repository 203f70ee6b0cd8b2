/*
 * Serves bytes from memory through one moving offset; read() is a copy on top of lend(), so the
 * two can be mixed.
 */
#include "platform/net/MemoryInputStream.h"

#include <algorithm>
#include <cstring>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

long MemoryInputStream::read(std::uint8_t* buffer, std::size_t size) {
    std::span<const std::uint8_t> piece = lend(size);
    if (!piece.empty()) std::memcpy(buffer, piece.data(), piece.size());
    return static_cast<long>(piece.size());
}

std::span<const std::uint8_t> MemoryInputStream::lend(std::size_t size) {
    if (!bytes_) return {};
    std::size_t count = std::min(size, bytes_->size() - offset_);
    std::span<const std::uint8_t> piece(bytes_->data() + offset_, count);
    offset_ += count;
    // Ten bytes lent by fours give 4, 4, 2, then none; only then are they released, as earlier
    // pieces point into them.
    if (count == 0) bytes_.reset();
    return piece;
}

}  // namespace velora::platform::net
