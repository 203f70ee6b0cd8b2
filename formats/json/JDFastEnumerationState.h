#pragma once

#include <cstddef>
#include <cstdint>

// The caller's side of fast enumeration over the decoded containers: where the
// next batch starts, and the change marker to compare after each batch (a
// change while enumerating is the caller's error to detect).
struct JDFastEnumerationState {
    std::size_t position = 0;
    const std::uint32_t* mutationsPtr = nullptr;
};
