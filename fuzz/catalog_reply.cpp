// The Catalog service's reply parsers on any bytes, one type after another.
#include <cstdint>
#include <string>

#include "CloudClient/int/business/Catalog.h"
#include "platform/foundation/Dict.h"

using namespace velora::cloud;
using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the type, the rest is the reply.
    const int type = 2000 + data[0] % (2009 - 2000 + 1);
    Catalog service;
    service.parseXml(std::string(reinterpret_cast<const char*>(data + 1), size - 1), type, Dict::make());
    return 0;
}
