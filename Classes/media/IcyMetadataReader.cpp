/*
 * Takes the body of a stream reply read by read and parts the audio from in-band metadata. The
 * first bytes of a 200 reply decide the mode in detect: header lines in the body, an interval from
 * the header fields, or plain pass-through. In the first case readHeaderLines gathers lines up to
 * the blank one and what follows goes to split. Progress is kept in members, so a line or block
 * cut between reads is taken up by the next, and one object serves one reply.
 */
#include "Classes/media/IcyMetadataReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::string_view kIcyStatusLine = "ICY 200 OK";

bool sameIgnoringCase(std::string_view one, std::string_view other) {
    return one.size() == other.size() && std::equal(one.begin(), one.end(), other.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values, so a plain char has to become
               // unsigned first.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace

std::uint32_t IcyMetadataReader::parseInterval(const std::string& text) {
    const std::string_view digits = trimmed(text);
    // Digits are checked first, so a sign or an inner space gives 0: " 8192" gives 8192, "-1" and
    // "81 92" give 0. from_chars then reports numbers too long for 64 bits.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value >= (1ull << 31)) return 0;
    return static_cast<std::uint32_t>(value);
}

IcyMetadataReader::Result IcyMetadataReader::read(const platform::net::HTTPMessage& response,
                                                  std::span<const std::uint8_t> bytes) {
    Result result;
    std::string start;
    // Replies with another status are not examined: detected_ stays false and their bytes go
    // through as audio.
    if (!detected_ && response.statusCode() == 200) {
        // A status line cut by the read is completed by the next one.
        heldStart_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // "ICY 2" is five of ten bytes and may still become the status line, so nothing is given
        // out yet; "ID3" differs at the second letter and is decided at once.
        if (heldStart_.size() < kIcyStatusLine.size() &&
            sameIgnoringCase(heldStart_, kIcyStatusLine.substr(0, heldStart_.size()))) {
            return result;
        }
        // start owns the held bytes for the rest of this call, because the span on the next line
        // points into it.
        start.swap(heldStart_);
        bytes = {reinterpret_cast<const std::uint8_t*>(start.data()), start.size()};
        detect(response, bytes);
        detected_ = true;
    }
    if (foundIcyStart_ && !foundIcyEnd_) {
        std::string rest;
        if (!readHeaderLines(bytes, rest, result)) return result;
        split({reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()}, result);
        return result;
    }
    if (parsedHeaders_) {
        split(bytes, result);
    } else {
        result.audio.assign(bytes.begin(), bytes.end());
    }
    return result;
}

void IcyMetadataReader::detect(const platform::net::HTTPMessage& response, std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= kIcyStatusLine.size() &&
        sameIgnoringCase({reinterpret_cast<const char*>(bytes.data()), kIcyStatusLine.size()}, kIcyStatusLine)) {
        foundIcyStart_ = true;
        return;
    }
    // parsedHeaders_ stays false here, so read passes the body on without calling split.
    if (response.headerFieldValue("Server").value_or("").starts_with("Nanocaster")) return;
    if (const auto interval = response.headerFieldValue("Icy-Metaint")) {
        metaDataInterval_ = parseInterval(*interval);
        parsedHeaders_ = true;
    }
}

bool IcyMetadataReader::readHeaderLines(std::span<const std::uint8_t> bytes, std::string& rest, Result& result) {
    headerBlock_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The search starts at the last unfinished line, so a carriage return that ends one read is
    // still matched with the line feed that opens the next.
    for (std::size_t end = headerBlock_.find("\r\n", lineStart_); end != std::string::npos;
         end = headerBlock_.find("\r\n", lineStart_)) {
        const bool blank = end == lineStart_ && lineStart_ > 0;
        if (!blank) headerLine(headerBlock_.substr(lineStart_, end - lineStart_));
        lineStart_ = end + 2;
        if (blank) {
            foundIcyEnd_ = true;
            parsedHeaders_ = true;
            rest = headerBlock_.substr(lineStart_);
            headerBlock_.clear();
            return true;
        }
    }
    if (headerBlock_.size() > kMaximumHeaderBlock) result.damaged = true;
    return false;
}

void IcyMetadataReader::headerLine(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    if (sameIgnoringCase(trimmed(std::string_view(line).substr(0, colon)), "icy-metaint")) {
        metaDataInterval_ = parseInterval(line.substr(colon + 1));
    }
}

void IcyMetadataReader::split(std::span<const std::uint8_t> bytes, Result& result) {
    result.audio.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
        // With an interval of 4, four bytes go to audio, then a length byte of 2 opens a block of
        // 2 × 16 = 32 bytes, after which the audio count starts again at 0. The block is passed on
        // as received, padding included.
        if (metaDataBytesRemaining_ > 0) {
            metaDataString_.push_back(static_cast<char>(byte));
            if (--metaDataBytesRemaining_ == 0) {
                result.blocks.push_back(metaDataString_);
                dataBytesRead_ = 0;
            }
        } else if (metaDataInterval_ > 0 && dataBytesRead_ == metaDataInterval_) {
            metaDataBytesRemaining_ = byte * 16u;
            metaDataString_.clear();
            // No block follows a zero length, so the audio count restarts here; otherwise the next
            // byte would be taken for another length.
            if (byte == 0) dataBytesRead_ = 0;
        } else {
            ++dataBytesRead_;
            result.audio.push_back(byte);
        }
    }
}

}  // namespace velora::app
