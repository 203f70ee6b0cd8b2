// A server's reply, any bytes, as the HTTP read stream and the URL loading
// above it take it off a loopback connection: the framing the head chooses,
// interim 1xx replies, redirections and headless (ICY) replies, and a
// proxy's: its answer to a tunnel's CONNECT, or to a request in its absolute
// form. The first byte picks the reader and its settings; the rest is what
// the server sends to the first connection. A connection a redirection opens
// hears a short plain reply, so a redirection is followed once.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/ReplyServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"

using namespace velora::platform;
using namespace velora::platform::net;

namespace {

constexpr std::string_view kFollowUpReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

enum Option : std::uint8_t {
    kThroughURLLoading = 1,
    kFollowsRedirects = 2,
    kAcceptsHeadless = 4,
    kHeadRequest = 8,
    kNoRedirectAllowed = 16,
    kRefusesInsecureRedirects = 32,
    kThroughProxy = 64,
    // A secure address goes through the proxy's tunnel (the server speaks no
    // TLS, so only the CONNECT gets its reply).
    kThroughTunnel = 128,
};

velora::fuzz::ReplyServer& server() {
    static auto* instance = new velora::fuzz::ReplyServer(std::string(kFollowUpReply));
    return *instance;
}

Url address(std::uint8_t options) {
    const bool tunnels = (options & kThroughProxy) && (options & kThroughTunnel);
    return *Url::parse(std::string(tunnels ? "https" : "http") + "://127.0.0.1:" + std::to_string(server().port()) +
                       "/station?x=1");
}

void readThroughStream(std::uint8_t options) {
    auto request = HTTPMessage::makeRequest(options & kHeadRequest ? "HEAD" : "GET", address(options));
    if (options & kThroughProxy) request->setHeaderFieldValue("Proxy-Authorization", "Basic YW5uOnNlY3JldA==");
    auto stream = HTTPReadStream::createForHTTPRequest(request);
    if (options & kThroughProxy) stream->setHTTPProxy("127.0.0.1", server().port());
    stream->setShouldAutoredirect(options & kFollowsRedirects);
    if (options & kNoRedirectAllowed) stream->setMaximumRedirects(0);
    stream->setRefusesInsecureRedirects(options & kRefusesInsecureRedirects);
    stream->setAcceptsHeadlessReplies(options & kAcceptsHeadless);
    bool over = false;
    stream->setClient(HTTPReadStream::kHasBytesAvailable | HTTPReadStream::kErrorOccurred |
                          HTTPReadStream::kEndEncountered,
                      [&](int event) {
                          if (event != HTTPReadStream::kHasBytesAvailable) {
                              over = true;
                              return;
                          }
                          std::uint8_t buffer[700];
                          while (stream->read(buffer, sizeof buffer) > 0) {
                          }
                      });
    stream->scheduleInRunLoop(RunLoop::main(), RunLoop::kDefaultMode);
    stream->open();
    RunLoop::main().runUntil([&] { return over; }, std::chrono::seconds(10));
    if (auto head = stream->responseHeader()) head->copyAllHeaderFields();
    stream->setClient(0, nullptr);
    stream->unscheduleFromRunLoop();
    stream->close();
}

void readThroughURLLoading(std::uint8_t options) {
    URLRequest request(address(options & ~kThroughProxy));
    request.setHTTPMethod(options & kHeadRequest ? "HEAD" : "GET");
    request.setTimeoutInterval(10);
    URLResponseRef response;
    URLConnection::sendSynchronousRequest(request, &response);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    server().setReplies({std::string(reinterpret_cast<const char*>(data + 1), size - 1)});
    if (options & kThroughURLLoading) {
        readThroughURLLoading(options);
    } else {
        readThroughStream(options);
    }
    return 0;
}
