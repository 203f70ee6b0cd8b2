// PropertyList on any bytes; what it reads it must write.
#include <cstdint>
#include <cstdlib>

#include "platform/foundation/PropertyList.h"

using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Value value = PropertyList::valueFromData(Bytes(data, data + size));
    if (value.isNil()) return 0;
    PropertyList::dataFromValue(value);
    return 0;
}
