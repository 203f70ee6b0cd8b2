// Text from outside made printable, any bytes: whatever comes in, what goes
// out holds no control character a terminal would act on (tab and line feed
// only where the layout is kept) and no byte outside valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/foundation/PrintableText.h"
#include "platform/foundation/TextEncoding.h"

using velora::platform::PrintableText;
using velora::platform::TextEncoding;

namespace {

void requirePrintable(const std::string& shown, std::string_view kept) {
    if (!TextEncoding::decode(shown, TextEncoding::kUtf8)) std::abort();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        const bool control = byte < 0x20 || byte == 0x7f;
        if (control && kept.find(shown[i]) == std::string_view::npos) std::abort();
        // C1 controls, U+0080 to U+009F.
        if (byte == 0xc2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xa0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    requirePrintable(PrintableText::escaped(text), "");
    requirePrintable(PrintableText::escapedKeepingLayout(text), "\n\t");
    return 0;
}
