// The Transfer service's reply parsers on any bytes, one type after another.
#include <cstdint>
#include <string>

#include "CloudClient/int/business/Transfer.h"
#include "platform/foundation/Dict.h"

using namespace velora::cloud;
using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the type, the rest is the reply.
    const int type = 5000 + data[0] % (5006 - 5000 + 1);
    Transfer service;
    service.parseXml(std::string(reinterpret_cast<const char*>(data + 1), size - 1), type, Dict::make());
    return 0;
}
