// Base64 decoding of any bytes; encoding the input and decoding that must
// give the input back (encoding no bytes gives no result at all).
#include <cstdint>
#include <cstdlib>

#include "formats/codec/Base64Codec.h"

using namespace velora::formats::codec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Base64Codec::decodeData(bytes);
    Base64Codec::decodeString(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size == 0) return 0;
    const auto encoded = Base64Codec::encodeData(bytes);
    if (!encoded) std::abort();
    const auto decoded = Base64Codec::decodeData(*encoded);
    if (!decoded || !std::equal(decoded->begin(), decoded->end(), bytes.begin(), bytes.end())) std::abort();
    return 0;
}
