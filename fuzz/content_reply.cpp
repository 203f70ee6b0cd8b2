// The Content service's reply parsers on any bytes, one type after another.
#include <cstdint>
#include <string>

#include "CloudClient/int/business/Content.h"
#include "platform/foundation/Dict.h"

using namespace velora::cloud;
using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the type, the rest is the reply.
    const int type = 3000 + data[0] % (3006 - 3000 + 1);
    Content service;
    service.parseXml(std::string(reinterpret_cast<const char*>(data + 1), size - 1), type, Dict::make());
    return 0;
}
