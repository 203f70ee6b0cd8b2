/*
 * Keeps one subject with its UTF-16 conversion, so that a later request for the same text and hash
 * can reuse the units.
 */
#include "formats/regex/RXUTF16Buffer.h"

#include "formats/regex/UTF16Conversion.h"
#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

bool RXUTF16Buffer::holds(std::string_view subject, std::uint32_t hash) const {
    // The flag keeps a cleared buffer from matching an empty subject.
    return filled_ && hash_ == hash && string_ == subject;
}

void RXUTF16Buffer::fill(std::string_view subject, std::uint32_t hash) {
    string_.assign(subject);
    hash_ = hash;
    UTF16Conversion::toUTF16(subject, uniChar_);
    filled_ = true;
}

void RXUTF16Buffer::clear(bool freeStorage) {
    filled_ = false;
    string_.clear();
    hash_ = 0;
    uniChar_.clear();
    if (freeStorage) {
        uniChar_.shrink_to_fit();
        string_.shrink_to_fit();
    }
}

}  // namespace velora::formats::regex
