// A radio reply's body as the streamer reads it: the first byte picks how the
// reply announced itself (ICY status line in the body, or an HTTP head with
// an interval), the second cuts the body into reads of that size.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "Classes/media/IcyMetadataReader.h"

using velora::app::IcyMetadataReader;
using velora::platform::net::HTTPMessage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    auto reply = HTTPMessage::makeEmptyResponse();
    if (data[0] & 1) {
        reply->markHeadless();
    } else {
        reply->appendResponseBytes("HTTP/1.0 200 OK\r\nicy-metaint: " + std::to_string(data[0] >> 1) + "\r\n\r\n");
    }
    const std::size_t piece = std::max<std::size_t>(1, data[1]);
    IcyMetadataReader reader;
    for (std::size_t at = 2; at < size; at += piece) {
        const auto result = reader.read(*reply, std::span(data + at, std::min(piece, size - at)));
        if (result.damaged) break;
    }
    return 0;
}
