#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// A span of a string in UTF-16 code units, as the platform counts text.
struct RXRange {
    // The platform's "not found" location.
    static constexpr std::size_t kNotFound = 2147483647;
    // A length that means "up to the end of the string".
    static constexpr std::size_t kToEnd = SIZE_MAX;

    std::size_t location = kNotFound;
    std::size_t length = 0;

    static constexpr RXRange notFound() { return {kNotFound, 0}; }
    static constexpr RXRange whole() { return {0, kToEnd}; }
    constexpr std::size_t end() const { return location + length; }
    constexpr bool found() const { return location != kNotFound; }
    bool operator==(const RXRange&) const = default;
};

}  // namespace velora::formats::regex
