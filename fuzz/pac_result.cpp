// PacResultParser on any answer of a downloaded proxy script.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/PacResultParser.h"

using namespace velora::platform;
using namespace velora::platform::net;

// Parses the bytes after the first as a script's answer, for https when the first byte is odd and
// http when it is even.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // On empty input, size - 1 below would wrap round.
    if (size == 0) return 0;
    const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)Value(PacResultParser::parse(answer, data[0] & 1 ? "https" : "http")).description();
    return 0;
}
