#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/net/HTTPMessage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Splits the body of a radio-style (ICY) reply into audio and the stream
// titles sent in-band. The reply announces itself either with an "ICY 200 OK"
// line at the start of the body, whose header lines then follow in the body,
// or with an "Icy-Metaint" header field; a server naming itself "Nanocaster"
// is taken as sending no metadata. Every metaint audio bytes, a length byte n
// precedes a block of 16 × n bytes of metadata. An ordinary file passes
// through unchanged. One reply; not thread-safe.
class IcyMetadataReader {
public:
    // A header block in the body longer than this without its blank line is damaged.
    static constexpr std::size_t kMaximumHeaderBlock = 16 * 1024;

    struct Result {
        std::vector<std::uint8_t> audio;
        // Each metadata block completed by these bytes, in order.
        std::vector<std::string> blocks;
        bool damaged = false;
    };

    // One read of the body of `response`.
    Result read(const platform::net::HTTPMessage& response, std::span<const std::uint8_t> bytes);

    bool foundIcyStart() const { return foundIcyStart_; }
    std::uint32_t metaDataInterval() const { return metaDataInterval_; }

    // "icy-metaint" as a positive decimal below 2^31; 0 (absent) otherwise.
    static std::uint32_t parseInterval(const std::string& text);

private:
    bool detected_ = false;
    std::string heldStart_;  // the first bytes, while they may be a cut status line
    bool foundIcyStart_ = false;
    bool foundIcyEnd_ = false;
    bool parsedHeaders_ = false;
    std::uint32_t metaDataInterval_ = 0;
    std::uint32_t metaDataBytesRemaining_ = 0;
    std::uint32_t dataBytesRead_ = 0;
    std::string metaDataString_;
    std::string headerBlock_;  // of an ICY status line, across reads
    std::size_t lineStart_ = 0;

    void detect(const platform::net::HTTPMessage& response, std::span<const std::uint8_t> bytes);
    // Collects header lines across reads; once the blank line is found,
    // answers true with the bytes after it in `rest`.
    bool readHeaderLines(std::span<const std::uint8_t> bytes, std::string& rest, Result& result);
    void headerLine(const std::string& line);
    void split(std::span<const std::uint8_t> bytes, Result& result);
};

}  // namespace velora::app
