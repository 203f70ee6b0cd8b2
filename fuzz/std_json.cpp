// StdJsonParser on any bytes; what it reads the writer must write.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/json/StdJsonParser.h"
#include "formats/json/StdJsonWriter.h"

using namespace velora::formats::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StdJsonParser parser;
    const Value value = parser.objectWithString(Value(std::string(reinterpret_cast<const char*>(data), size)));
    if (value.isNil()) return 0;
    if (StdJsonWriter().stringWithObject(value).isNil()) std::abort();
    return 0;
}
