/*
 * Separates body bytes from framing as data arrives in pieces of any size. decode appends payload
 * to the caller's buffer and hands chunked bodies to a small state machine that cycles through
 * size line, data and line break until a zero size leads to the trailer. The state, the bytes left
 * and any partial line persist between calls. Once the body is done or failed, decode consumes
 * nothing more.
 */
#include "platform/net/HTTPBodyDecoder.h"

#include <algorithm>
#include <charconv>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr std::size_t kMaxChunkLine = 4096;
// The digit count includes leading zeros, which std::from_chars would otherwise accept in any
// number.
constexpr std::size_t kMaxChunkSizeDigits = 16;
}  // namespace

HTTPBodyDecoder::HTTPBodyDecoder(Framing framing, std::uint64_t length)
    : framing_(framing), remaining_(length), done_(framing == Framing::None || (framing == Framing::Length && length == 0)) {}

std::size_t HTTPBodyDecoder::decode(std::string_view wire, std::string& out) {
    if (done_) return 0;
    switch (framing_) {
    case Framing::Length: {
        // With 10 bytes left and 15 given, 10 are taken and the other 5 stay with the caller.
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, wire.size()));
        out.append(wire.substr(0, take));
        remaining_ -= take;
        done_ = remaining_ == 0;
        return take;
    }
    case Framing::UntilClose:
        out.append(wire);
        return wire.size();
    case Framing::Chunked:
        return decodeChunked(wire, out);
    case Framing::None:
        break;
    }
    return 0;
}

void HTTPBodyDecoder::connectionClosed() {
    if (done_) return;
    if (framing_ == Framing::UntilClose) {
        done_ = true;
        return;
    }
    fail("The connection closed before the end of the reply body.");
}

void HTTPBodyDecoder::fail(std::string problem) {
    failed_ = true;
    // A failure also counts as done, which stops the decoding loop and turns later calls into
    // no-ops.
    done_ = true;
    problem_ = std::move(problem);
}

// Collects a line across calls: "1a" and then "2b\r\n" give "1a2b". False means that more input is
// needed or that the line was too long.
bool HTTPBodyDecoder::takeLine(std::string_view wire, std::size_t& pos) {
    auto end = wire.find('\n', pos);
    line_.append(wire.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    // Checked even when no line end has come yet, so the kept part cannot grow without bound.
    if (line_.size() > kMaxChunkLine) {
        fail("A line of the chunked reply body is longer than 4 KiB.");
        return false;
    }
    if (end == std::string_view::npos) {
        pos = wire.size();
        return false;
    }
    pos = end + 1;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
}

std::size_t HTTPBodyDecoder::decodeChunked(std::string_view wire, std::string& out) {
    std::size_t pos = 0;
    while (pos < wire.size() && !done_) {
        if (chunkState_ == ChunkState::Data) {
            std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, wire.size() - pos));
            out.append(wire.substr(pos, take));
            pos += take;
            remaining_ -= take;
            if (remaining_ == 0) chunkState_ = ChunkState::DataEnd;
            continue;
        }
        // Either the input is used up or the line failed; both end this call.
        if (!takeLine(wire, pos)) break;
        std::string line = std::move(line_);
        line_.clear();
        if (chunkState_ == ChunkState::DataEnd) {
            if (!line.empty()) fail("Chunk data of the reply body is not followed by a line break.");
            // After a failure this state no longer matters, since done_ ends the loop.
            chunkState_ = ChunkState::Size;
        } else if (chunkState_ == ChunkState::Trailer) {
            // Trailer fields are read and dropped; the empty line after them ends the body.
            done_ = line.empty();
        } else {
            readChunkSize(line);
        }
    }
    return pos;
}

// "1a2b", "1a2b ; name=value".
void HTTPBodyDecoder::readChunkSize(const std::string& line) {
    std::uint64_t size = 0;
    auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
    const auto digits = static_cast<std::size_t>(next - line.data());
    std::size_t rest = digits;
    while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t')) ++rest;
    // For "1a2b ; name=value" there are 4 digits, the space is skipped, and ";" ends the size,
    // 6699. An empty line fails, as it has no digits.
    if (error != std::errc() || digits > kMaxChunkSizeDigits || (rest < line.size() && line[rest] != ';')) {
        fail("A chunk size of the reply body is not a hexadecimal number.");
        return;
    }
    remaining_ = size;
    chunkState_ = remaining_ == 0 ? ChunkState::Trailer : ChunkState::Data;
}

}  // namespace velora::platform::net
