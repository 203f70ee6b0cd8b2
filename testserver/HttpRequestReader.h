#pragma once

#include <optional>
#include <string>

#include "testserver/RecordedRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Reads HTTP/1.x requests one after another from a connected socket it does
// not own, keeping bytes that arrive early for the next request. Bodies are
// read by Content-Length; a request with none has an empty body. Blocking.
class HttpRequestReader {
public:
    explicit HttpRequestReader(int fd) : fd_(fd) {}

    // The next request; nothing once the peer closes, the socket fails or the
    // request head cannot be read.
    std::optional<RecordedRequest> next();

private:
    int fd_;
    std::string buffer_;

    bool fill();
    bool readUntil(std::size_t size);
    static std::optional<RecordedRequest> parseHead(const std::string& head);
};

}  // namespace velora::testserver
