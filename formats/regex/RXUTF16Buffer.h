#pragma once

#include <unicode/utypes.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// A subject string kept with its UTF-16 form, so that matching the same text
// again costs no conversion. The storage only grows until clear(true).
class RXUTF16Buffer {
public:
    RXUTF16Buffer() = default;
    explicit RXUTF16Buffer(std::size_t reservedUnits) { uniChar_.reserve(reservedUnits); }

    // Whether the buffer holds exactly this text (hash and length first).
    bool holds(std::string_view subject, std::uint32_t hash) const;
    // Takes a copy of the subject and its UTF-16 form.
    void fill(std::string_view subject, std::uint32_t hash);
    // Forgets the subject; frees the UTF-16 storage only when asked.
    void clear(bool freeStorage);

    bool empty() const { return !filled_; }
    const std::string& string() const { return string_; }
    std::uint32_t hash() const { return hash_; }
    std::size_t length() const { return uniChar_.size(); }
    const UChar* uniChar() const { return uniChar_.data(); }

private:
    bool filled_ = false;
    std::string string_;
    std::uint32_t hash_ = 0;
    std::vector<UChar> uniChar_;
};

}  // namespace velora::formats::regex
