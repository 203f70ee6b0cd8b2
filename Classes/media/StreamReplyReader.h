#pragma once

#include <cstdint>
#include <span>

#include "platform/net/HTTPMessage.h"
#include "Classes/media/IcyMetadataReader.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The streamer's reading of one reply: the length its head declares, and its
// body as audio and in-band titles. A request for the body from an offset on
// that the server answered in full (200) has the bytes before that offset
// skipped. One reply; not thread-safe.
class StreamReplyReader {
public:
    // "Content-Length" of `response` as a non-negative decimal that fits, 0
    // (unknown) otherwise. `seekByteOffset` is where the request asked the
    // body to start, 0 for all of it.
    std::int64_t readHead(const platform::net::HTTPMessage* response, std::int64_t seekByteOffset);
    bool hasReadHead() const { return headRead_; }
    // One read of the body, in order.
    IcyMetadataReader::Result readBody(const platform::net::HTTPMessage& response, std::span<const std::uint8_t> bytes);

private:
    bool headRead_ = false;
    std::int64_t bytesToDrop_ = 0;
    IcyMetadataReader icy_;
};

}  // namespace velora::app
