// libFuzzer target: the web view's document kind of arbitrary bytes, with
// the first line taken as the reply's type and the second as the extension.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ui/web/WebDocumentKind.h"

using namespace velora::platform::ui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto takeLine = [&input] {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        return line;
    };
    const std::string_view type = takeLine();
    const std::string_view extension = takeLine();
    (void)webDocumentKindOf(type, extension,
                            {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
    return 0;
}
