#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Reads numbers and pieces of a text from front to back, as the platform's
// string scanner does: every scan first skips the characters to be skipped
// (white space and line ends unless set otherwise) and, when it fails, leaves
// the scan location where it was. Locations count UTF-16 units. A value
// object; not thread-safe.
class Scanner {
public:
    explicit Scanner(std::string_view text);

    std::size_t scanLocation() const { return location_; }
    void setScanLocation(std::size_t location);
    // Characters given as UTF-8 text; empty skips nothing.
    void setCharactersToBeSkipped(std::string_view characters);
    // Whether only characters to be skipped are left.
    bool isAtEnd() const;

    // An optional sign and decimal digits; a value beyond the type's range
    // gives its limit.
    std::optional<int> scanInt();
    // Hexadecimal digits in either case after an optional "0x" or "0X"; a
    // value beyond the range gives the largest unsigned value.
    std::optional<unsigned> scanHexInt();
    // The text from the location up to `stop` (or the end); empty when `stop`
    // stands right at the location.
    std::optional<std::string> scanUpToString(std::string_view stop);
    // `expected` when the text goes on with it.
    std::optional<std::string> scanString(std::string_view expected);

private:
    std::u16string text_;
    std::u16string skipped_;
    std::size_t location_ = 0;

    bool isSkipped(char16_t unit) const;
    std::size_t afterSkipping(std::size_t at) const;
};

}  // namespace velora::platform::ui
