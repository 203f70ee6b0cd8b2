#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/InputStream.h"

// Reads a copy of bytes held in memory.
class MemoryInputStream : public InputStream {
public:
    explicit MemoryInputStream(Bytes bytes) : bytes_(std::move(bytes)) {}
    long read(std::uint8_t* buffer, std::size_t size) override;

private:
    Bytes bytes_;
    std::size_t offset_ = 0;
};
