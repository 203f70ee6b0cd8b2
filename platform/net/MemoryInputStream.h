#pragma once

#include <memory>

#include "platform/foundation/Value.h"
#include "platform/net/InputStream.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Reads bytes held in memory: its own copy, or bytes shared with their owner
// (no copy of a large body). Shared bytes must not change while read; they are
// let go at the end and on close, so the owner is not kept by a finished stream.
class MemoryInputStream : public InputStream {
public:
    explicit MemoryInputStream(Bytes bytes) : bytes_(std::make_shared<const Bytes>(std::move(bytes))) {}
    explicit MemoryInputStream(std::shared_ptr<const Bytes> shared) : bytes_(std::move(shared)) {}
    void close() override { bytes_.reset(); }
    long read(std::uint8_t* buffer, std::size_t size) override;
    bool lendsBytes() const override { return true; }
    std::span<const std::uint8_t> lend(std::size_t size) override;

private:
    std::shared_ptr<const Bytes> bytes_;
    std::size_t offset_ = 0;
};

}  // namespace velora::platform::net
