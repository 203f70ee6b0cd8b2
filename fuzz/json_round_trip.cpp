// What JSONDecoder reads, JDSerializer writes and JSONDecoder reads again as
// an equal value.
#include <cstdint>
#include <cstdlib>

#include "formats/json/JDSerializer.h"
#include "formats/json/JSONDecoder.h"

using namespace velora::formats::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Value decoded = JSONDecoder::objectFromJSONData(Bytes(data, data + size));
    if (decoded.isNil()) return 0;
    const Value written = JDSerializer::JSONString(decoded);
    if (!written.isString()) std::abort();
    if (JSONDecoder::objectFromJSONString(written.string()) != decoded) std::abort();
    return 0;
}
