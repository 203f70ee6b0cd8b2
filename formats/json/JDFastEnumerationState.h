#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

// The caller's side of fast enumeration over the decoded containers: where the
// next batch starts, and the change marker to compare after each batch (a
// change while enumerating is the caller's error to detect).
struct JDFastEnumerationState {
    std::size_t position = 0;
    const std::uint32_t* mutationsPtr = nullptr;
};

}  // namespace velora::formats::json
