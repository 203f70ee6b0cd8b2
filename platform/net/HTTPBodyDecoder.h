#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Frames a response body as it arrives: by "Content-Length", by chunks or up
// to the close of the connection, and yields the payload bytes only. A chunk
// size is 1 to 16 hexadecimal digits (an extension after ";" is passed
// over); chunk data must end with a line break; a line is at most 4 KiB.
// Anything else fails the body, with the problem in words.
class HTTPBodyDecoder {
public:
    enum class Framing { None, Length, Chunked, UntilClose };

    HTTPBodyDecoder() = default;
    HTTPBodyDecoder(Framing framing, std::uint64_t length = 0);

    // Appends the payload in `wire` to `out`; answers the bytes consumed
    // (less than given only once the body is done: the rest is not ours).
    std::size_t decode(std::string_view wire, std::string& out);
    // The peer closed the connection: done for a close-delimited body,
    // a failure for every other unfinished one.
    void connectionClosed();

    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& problem() const { return problem_; }
    // Whether the connection may carry another exchange after this body.
    bool leavesConnectionUsable() const { return done_ && !failed_ && framing_ != Framing::UntilClose; }

private:
    enum class ChunkState { Size, Data, DataEnd, Trailer };

    Framing framing_ = Framing::None;
    std::uint64_t remaining_ = 0;
    bool done_ = true;
    bool failed_ = false;
    std::string problem_;
    ChunkState chunkState_ = ChunkState::Size;
    std::string line_;

    std::size_t decodeChunked(std::string_view wire, std::string& out);
    bool takeLine(std::string_view wire, std::size_t& pos);
    void readChunkSize(const std::string& line);
    void fail(std::string problem);
};

}  // namespace velora::platform::net
