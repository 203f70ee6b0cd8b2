// libFuzzer target: an Office document's package, any bytes, without its
// links outside it. What comes back holds no such link any more: taking
// them out once more leaves it as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/web/OfficePackage.h"

using namespace velora::platform;
using namespace velora::platform::ui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Bytes> kept = OfficePackage::withoutExternalLinks(Bytes(data, data + size));
    if (kept && OfficePackage::withoutExternalLinks(*kept) != kept) std::abort();
    return 0;
}
