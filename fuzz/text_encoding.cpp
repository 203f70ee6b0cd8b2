// TextEncoding on any bytes that came without a charset (detected) or with
// one named in a reply (the first byte picks it). What it gives is UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/TextEncoding.h"

using namespace velora::platform;

namespace {

constexpr const char* kCharsets[] = {"UTF-8", "ISO-8859-1", "GBK", "GB18030", "UTF-16", "UTF-16LE",
                                     "Big5", "Shift_JIS", "windows-1252", "x-unknown"};

void requireUtf8(const std::optional<std::string>& text) {
    if (text && !TextEncoding::decode(*text, TextEncoding::kUtf8)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string used;
    requireUtf8(TextEncoding::decodeDetectingCharset(bytes, &used));
    requireUtf8(TextEncoding::decode(bytes, kCharsets[data[0] % std::size(kCharsets)]));
    requireUtf8(TextEncoding::latin1TextAsUtf8(bytes));
    return 0;
}
