// JSONDecoder on any bytes, under the options the first byte picks, into
// immutable, mutable and plain containers; one decoder serves every round, as
// its cache carries over.
#include <cstdint>

#include "formats/json/JSONDecoder.h"

using namespace velora::formats::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned options = data[0] & 15;
    const char* text = reinterpret_cast<const char*>(data + 1);
    JSONDecoder decoder(options);
    for (int round = 0; round < 2; ++round) {
        ErrorRef error;
        decoder.objectWithUTF8String(text, size - 1, &error);
        decoder.mutableObjectWithUTF8String(text, size - 1, &error);
    }
    JSONDecoder::objectFromJSONData(Bytes(data + 1, data + size), options);
    return 0;
}
