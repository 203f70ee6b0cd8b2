// HTTP reply parsing on any bytes: status line, header fields, framing and
// chunked bodies. The first byte cuts the rest into pieces of that size, and
// the outcome must be the one of the same bytes fed at once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPResponseParser.h"

using namespace velora::platform::net;

namespace {

struct Outcome {
    HTTPResponseParser::State state;
    int status;
    std::string body;
    std::string problem;
};

Outcome parse(std::string_view wire, std::size_t piece, const char* method) {
    HTTPResponseParser parser(method);
    std::string body;
    for (std::size_t at = 0; at < wire.size(); at += piece) parser.consume(wire.substr(at, piece), body);
    parser.connectionClosed();
    const auto& response = *parser.response();
    response.copyAllHeaderFields();
    HTTPHeaderFields::contentLength(response.headerFieldValue("Content-Length").value_or(""));
    return {parser.state(), response.statusCode(), body, parser.problem()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 16 + 1;
    const char* method = data[0] & 0x80 ? "HEAD" : "GET";
    std::string_view wire(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome whole = parse(wire, wire.size() + 1, method);
    const Outcome pieces = parse(wire, piece, method);
    if (whole.state != pieces.state || whole.status != pieces.status || whole.body != pieces.body ||
        whole.problem != pieces.problem) {
        std::abort();
    }
    return 0;
}
