#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

// UTF-8 well-formedness of one sequence, and writing a code point as UTF-8.
// Surrogates, U+FDD0 to U+FDEF and code points ending in FFFE or FFFF are
// refused, as the JSON decoder and serializer want.
class JDUTF8 {
public:
    enum class Result { Valid, CutOff, Malformed };

    struct Sequence {
        Result result = Result::Malformed;
        std::uint32_t codePoint = 0;
        // Bytes the sequence covers: the whole sequence when valid; for a
        // malformed one, its first byte and the continuation bytes after it,
        // up to the length the first byte announces.
        std::size_t length = 1;
    };

    static Sequence validate(const unsigned char* begin, const unsigned char* end);
    static bool isNonCharacter(std::uint32_t codePoint);
    static constexpr std::size_t kMaxLength = 4;
    // Writes the code point's UTF-8 form into out; returns its length.
    static std::size_t encode(std::uint32_t codePoint, unsigned char* out);
    static void append(std::string& out, std::uint32_t codePoint);

private:
    static std::size_t announcedLength(unsigned char first);
    static bool secondByteAllowed(unsigned char first, unsigned char second);
};

}  // namespace velora::formats::json
