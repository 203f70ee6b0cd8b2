#pragma once

#include <string>
#include <string_view>

#include "platform/net/HTTPBodyDecoder.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Reads one HTTP response off the wire: its head (passing over interim 1xx
// replies), then its body, framed as the head says: by chunks when the last
// "Transfer-Encoding" coding is "chunked", up to the close of the connection
// for any other coding, by "Content-Length" (decimal digits, one value), else
// up to the close; no body for a HEAD request, 204 and 304. The bytes may come
// in pieces of any size: the outcome does not depend on where they are cut. A
// malformed head or body fails the response, with the problem in words.
// Not thread-safe.
class HTTPResponseParser {
public:
    enum class State { Head, Body, Done, Failed };

    explicit HTTPResponseParser(std::string requestMethod);

    // Appends the body bytes found in `wire` to `body`; answers how many bytes
    // were taken (fewer than given only once the response is done or failed).
    std::size_t consume(std::string_view wire, std::string& body);
    // The peer closed the connection: the end of a close-delimited body, a
    // failure for any other unfinished response.
    void connectionClosed();

    State state() const { return state_; }
    // The head being received (or received); a new one after a 1xx reply.
    const HTTPMessageRef& response() const { return response_; }
    const std::string& problem() const { return problem_; }
    // Whether the connection may carry another exchange after this response.
    bool leavesConnectionUsable() const { return state_ == State::Done && decoder_.leavesConnectionUsable(); }

private:
    std::string requestMethod_;
    HTTPMessageRef response_ = HTTPMessage::makeEmptyResponse();
    HTTPBodyDecoder decoder_;
    State state_ = State::Head;
    std::string problem_;

    std::size_t consumeHead(std::string_view wire);
    void beginBody();
    void fail(std::string problem);
};

}  // namespace velora::platform::net
