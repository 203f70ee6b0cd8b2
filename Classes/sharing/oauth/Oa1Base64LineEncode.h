#pragma once

#include <cstddef>
#include <cstdint>

#include "Classes/Namespace.h"

namespace velora::app {

// Standard padded Base64 (RFC 4648) of `inputLength` bytes, in lines of 72
// characters, each complete line followed by CR LF (a last line of exactly
// 72 characters too). Needs 4 * ceil(n / 3) characters plus 2 per complete
// line: with `*outputLength` smaller, writes nothing and returns 0; else
// writes the text (not terminated), sets `*outputLength` to its length and
// returns 1.
int Oa1Base64LineEncode(const std::uint8_t* input, std::size_t inputLength, char* output, std::size_t* outputLength);

}  // namespace velora::app
