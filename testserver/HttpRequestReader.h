#pragma once

#include <functional>
#include <optional>
#include <string>

#include "testserver/RecordedRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Reads HTTP/1.x requests one after another from a connected socket it does
// not own (or from any source of bytes), keeping bytes that arrive early for
// the next request. Bodies are read by Content-Length; a request with none
// has an empty body. Blocking.
class HttpRequestReader {
public:
    // Up to `size` bytes into `buffer`: the count, 0 at the end, < 0 on failure.
    using Receive = std::function<long(char* buffer, std::size_t size)>;

    explicit HttpRequestReader(int fd);
    explicit HttpRequestReader(Receive receive) : receive_(std::move(receive)) {}

    // The next request; nothing once the peer closes, the socket fails or the
    // request head cannot be read.
    std::optional<RecordedRequest> next();

private:
    Receive receive_;
    std::string buffer_;

    bool fill();
    bool readUntil(std::size_t size);
    static std::optional<RecordedRequest> parseHead(const std::string& head);
};

}  // namespace velora::testserver
