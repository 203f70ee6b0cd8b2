/*
 * Switches one byte area between borrowed and heap memory, with owned_ recording which it is, so
 * that free() and realloc() are never given the borrowed area. After release() the buffer is empty
 * but keeps its size multiple, so resize() can still start it on the heap.
 */
#include "formats/json/JDManagedBuffer.h"

#include <cstdlib>
#include <cstring>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

JDManagedBuffer::JDManagedBuffer(unsigned char* fixedArea, std::size_t fixedLength, std::size_t sizeMultiple) {
    useFixedArea(fixedArea, fixedLength, sizeMultiple);
}

JDManagedBuffer::~JDManagedBuffer() { release(); }

void JDManagedBuffer::useFixedArea(unsigned char* fixedArea, std::size_t fixedLength, std::size_t sizeMultiple) {
    release();
    bytes_ = fixedArea;
    length_ = fixedLength;
    // A multiple of 0 would make resize() divide by zero.
    sizeMultiple_ = sizeMultiple > 0 ? sizeMultiple : 1;
}

bool JDManagedBuffer::resize(std::size_t length) {
    if (length <= length_) return true;
    // With a multiple of 4096, a request for 5000 becomes 8192.
    const std::size_t rounded = (length + sizeMultiple_ - 1) / sizeMultiple_ * sizeMultiple_;
    // Near the top of the range the sum wraps round and comes out too small.
    if (rounded < length) return false;
    if (owned_) {
        // The result is held apart because a failed realloc leaves the old block valid and still
        // owned.
        void* grown = std::realloc(bytes_, rounded);
        if (!grown) return false;
        bytes_ = static_cast<unsigned char*>(grown);
    } else {
        auto* heap = static_cast<unsigned char*>(std::malloc(rounded));
        if (!heap) return false;
        if (length_ > 0) std::memcpy(heap, bytes_, length_);
        bytes_ = heap;
        owned_ = true;
    }
    length_ = rounded;
    return true;
}

void JDManagedBuffer::release() {
    if (owned_) std::free(bytes_);
    bytes_ = nullptr;
    length_ = 0;
    owned_ = false;
}

}  // namespace velora::formats::json
