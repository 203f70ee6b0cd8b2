// A reply to the stream player's request, any bytes, read as the player
// reads it once the connection has framed it: the first byte picks the offset
// the request asked the body to start from (none, or a multiple of 16 bytes
// that a reply of status 200 makes the player skip), the second cuts the body
// into reads of that size. The rest is the reply: a head when it begins as
// one, else a headless (ICY) reply whose every byte is body. Checks that no
// more audio comes out than body went in.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "Classes/media/StreamReplyReader.h"

using velora::app::StreamReplyReader;
using velora::platform::net::HTTPMessage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int64_t seekByteOffset = std::int64_t{data[0]} * 16;
    const std::size_t piece = std::max<std::size_t>(1, data[1]);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    auto reply = HTTPMessage::makeEmptyResponse();
    std::size_t bodyStart = 0;
    if (bytes.starts_with("HTTP/")) {
        bodyStart = reply->appendResponseBytes(bytes);
        if (!reply->isHeaderComplete() || !reply->isValid()) return 0;
    } else {
        reply->markHeadless();
    }
    StreamReplyReader reader;
    reader.readHead(reply.get(), seekByteOffset);
    const std::span body(data + 2 + bodyStart, bytes.size() - bodyStart);
    std::size_t audio = 0;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const auto result = reader.readBody(*reply, body.subspan(at, std::min(piece, body.size() - at)));
        if (result.damaged) break;
        audio += result.audio.size();
    }
    if (audio > body.size()) std::abort();
    return 0;
}
