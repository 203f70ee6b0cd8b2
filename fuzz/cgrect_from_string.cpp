// CGRectFromString on any text (frames of interface files, rectangles kept
// as text). A rectangle it reads, written out again, must read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/Geometry.h"

using namespace velora::platform::ui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CGRect rect = CGRectFromString(std::string_view(reinterpret_cast<const char*>(data), size));
    const CGFloat values[] = {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
    for (CGFloat value : values) {
        if (!std::isfinite(value)) return 0;
    }
    if (!(CGRectFromString(NSStringFromCGRect(rect)) == rect)) std::abort();
    return 0;
}
