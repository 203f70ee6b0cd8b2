// HandOverLine on any bytes a peer of the URL hand-over sends, cut into
// pieces where the input's first byte says. A line it takes is a URL with a
// scheme, no longer than a line may be, that reads back as itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/window/HandOverLine.h"

using namespace velora::platform;
using namespace velora::platform::ui::window;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t pieceSize = 1 + data[0] % 64;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    HandOverLine line;
    while (!bytes.empty() && line.state() == HandOverLine::State::Reading) {
        const std::size_t take = std::min(pieceSize, bytes.size());
        line.feed(bytes.substr(0, take));
        bytes.remove_prefix(take);
    }
    if (line.finish() != HandOverLine::State::Complete) {
        if (line.url()) std::abort();
        return 0;
    }
    const auto& url = line.url();
    if (!url || url->scheme().empty() || url->absoluteString().size() > HandOverLine::kMaximumLength) std::abort();
    if (Url::parse(url->absoluteString()) != url) std::abort();
    return 0;
}
