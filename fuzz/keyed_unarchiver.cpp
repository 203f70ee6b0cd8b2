// KeyedUnarchiver on any bytes.
#include <cstdint>

#include "platform/foundation/KeyedUnarchiver.h"

using namespace velora::platform;

// Reads the same bytes two ways, whole from the root key and then key by key; no result is
// checked, so only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ErrorRef error;
    KeyedUnarchiver::unarchiveObjectWithData(Bytes(data, data + size), KeyedArchiver::kDefaultRootKey, &error);
    // Without an unarchiver the keyed reads are skipped.
    if (auto unarchiver = KeyedUnarchiver::forReadingWithData(Bytes(data, data + size))) {
        unarchiver->decodeObjectForKey("root");
        unarchiver->decodeInt32ForKey("count");
        unarchiver->decodeInt64ForKey("size");
        unarchiver->decodeDoubleForKey("ratio");
        unarchiver->decodeDataObject();
    }
    return 0;
}
