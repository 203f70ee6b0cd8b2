// A server's reply, any bytes, as the HTTP read stream and the URL loading
// above it take it off a loopback connection: the framing the head chooses,
// interim 1xx replies, redirections and headless (ICY) replies. The first
// byte picks the reader and its settings; the rest is what the server sends
// to the first connection. A connection a redirection opens hears a short
// plain reply, so a redirection is followed once.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz/support/LoopbackOnly.h"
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
};

// Answers every connection on 127.0.0.1 with the reply of the input under
// way (the first connection of it) or the follow-up reply, after reading the
// request's head, and closes its side once all is written.
class ReplyServer {
public:
    ReplyServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        listen(listener_, 16);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        velora::fuzz::LoopbackOnly::allowPort(port_);
        std::thread([this] { serve(); }).detach();
    }

    int port() const { return port_; }

    void setReply(std::string reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
        firstServed_ = false;
    }

private:
    int listener_;
    int port_;
    std::mutex mutex_;
    std::string reply_;
    bool firstServed_ = true;

    void serve() {
        for (;;) {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            answer(connection);
            close(connection);
        }
    }

    std::string nextReply() {
        std::lock_guard lock(mutex_);
        if (firstServed_) return std::string(kFollowUpReply);
        firstServed_ = true;
        return reply_;
    }

    void answer(int connection) {
        timeval patience{2, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const long count = read(connection, buffer, sizeof buffer);
            if (count <= 0) return;
            request.append(buffer, static_cast<std::size_t>(count));
        }
        const std::string reply = nextReply();
        for (std::size_t sent = 0; sent < reply.size();) {
            const long count = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) return;
            sent += static_cast<std::size_t>(count);
        }
        shutdown(connection, SHUT_WR);
        while (read(connection, buffer, sizeof buffer) > 0) {
        }
    }
};

ReplyServer& server() {
    static ReplyServer* instance = new ReplyServer;
    return *instance;
}

Url address() { return *Url::parse("http://127.0.0.1:" + std::to_string(server().port()) + "/station?x=1"); }

void readThroughStream(std::uint8_t options) {
    auto stream = HTTPReadStream::createForHTTPRequest(
        HTTPMessage::makeRequest(options & kHeadRequest ? "HEAD" : "GET", address()));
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
    URLRequest request(address());
    request.setHTTPMethod(options & kHeadRequest ? "HEAD" : "GET");
    request.setTimeoutInterval(10);
    URLResponseRef response;
    URLConnection::sendSynchronousRequest(request, &response);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    server().setReply(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    if (options & kThroughURLLoading) {
        readThroughURLLoading(options);
    } else {
        readThroughStream(options);
    }
    return 0;
}
