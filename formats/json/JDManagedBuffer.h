#pragma once

#include <cstddef>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

// A growable byte area that starts on a fixed area its owner supplies (usually
// on the stack or inside the owner), so small work never reaches the heap. The
// first growth moves it to owned heap storage, copying what it holds; every
// size is rounded up to the size multiple. Not copyable: it may point into its
// owner.
class JDManagedBuffer {
public:
    JDManagedBuffer(unsigned char* fixedArea, std::size_t fixedLength, std::size_t sizeMultiple);
    ~JDManagedBuffer();
    JDManagedBuffer(const JDManagedBuffer&) = delete;
    JDManagedBuffer& operator=(const JDManagedBuffer&) = delete;

    unsigned char* bytes() const { return bytes_; }
    std::size_t length() const { return length_; }
    bool isOwned() const { return owned_; }

    // Releases owned storage and starts again on a fixed area.
    void useFixedArea(unsigned char* fixedArea, std::size_t fixedLength, std::size_t sizeMultiple);
    // Grows to at least length bytes, keeping the contents; false when the
    // storage cannot be had, leaving the buffer as it was.
    bool resize(std::size_t length);
    // Frees owned storage and leaves the buffer empty.
    void release();

private:
    unsigned char* bytes_ = nullptr;
    std::size_t length_ = 0;
    std::size_t sizeMultiple_ = 1;
    bool owned_ = false;
};

}  // namespace velora::formats::json
