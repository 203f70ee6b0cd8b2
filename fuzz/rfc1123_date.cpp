// HTTP dates as servers send them ("Expires", "Last-Modified").
#include <cstdint>
#include <string_view>

#include "platform/foundation/DateFormatter.h"

using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DateFormatter::dateFromRFC1123String(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
