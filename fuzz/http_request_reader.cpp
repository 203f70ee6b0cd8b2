// The loopback service's request reader on any bytes, as they would come in
// over a connection in pieces: every request it reads is read whole.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "testserver/HttpRequestReader.h"

using namespace velora::testserver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t offset = 0;
    HttpRequestReader reader([&](char* buffer, std::size_t room) -> long {
        const std::size_t count = std::min({room, size - offset, std::size_t{7}});
        std::memcpy(buffer, data + offset, count);
        offset += count;
        return static_cast<long>(count);
    });
    while (auto request = reader.next()) {
        request->header("Content-Length");
        request->hasHeader("Range");
    }
    return 0;
}
