#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace velora::platform {

// Reads a number that is the whole of a text, in the C locale's decimal form
// (a leading '-' only for signed and floating types, no blanks, no '+').
class DecimalNumber {
public:
    // nullopt for an empty text, any other character, or a number out of
    // the type's range.
    template <class Number>
    static std::optional<Number> parse(std::string_view text) {
        Number number{};
        const char* end = text.data() + text.size();
        auto [next, error] = std::from_chars(text.data(), end, number);
        if (error != std::errc() || next != end) return std::nullopt;
        return number;
    }
};

}  // namespace velora::platform
