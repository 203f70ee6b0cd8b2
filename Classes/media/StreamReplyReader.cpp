/*
 * Reads a reply's head for its length, then passes its body to the in-band metadata reader, less
 * any bytes to skip. readHead must come first, since it sets how many bytes readBody drops.
 */
#include "Classes/media/StreamReplyReader.h"

#include <algorithm>
#include <charconv>

namespace velora::app {

namespace {

std::int64_t contentLength(const std::string& text) {
    // The digit test turns away a minus sign, which from_chars would accept.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits ends in an error and counts as unknown.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

std::int64_t StreamReplyReader::readHead(const platform::net::HTTPMessage* response, std::int64_t seekByteOffset) {
    headRead_ = true;
    if (!response) return 0;
    // The server ignored the range: skip to the offset the seek asked for.
    if (seekByteOffset > 0 && response->statusCode() == 200) bytesToDrop_ = seekByteOffset;
    return contentLength(response->headerFieldValue("Content-Length").value_or(""));
}

IcyMetadataReader::Result StreamReplyReader::readBody(const platform::net::HTTPMessage& response,
                                                      std::span<const std::uint8_t> bytes) {
    // The skip may span reads: with 5000 to drop and reads of 4096, the first goes whole and the
    // second loses 904.
    if (bytesToDrop_ > 0) {
        const auto dropped = static_cast<std::size_t>(std::min<std::int64_t>(bytesToDrop_, std::ssize(bytes)));
        bytesToDrop_ -= static_cast<std::int64_t>(dropped);
        bytes = bytes.subspan(dropped);
    }
    return icy_.read(response, bytes);
}

}  // namespace velora::app
