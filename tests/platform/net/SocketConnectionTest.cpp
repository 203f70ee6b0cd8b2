#include "platform/net/SocketConnection.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/net/StreamError.h"
#include "platform/net/TLSContext.h"
#include "support/system/LoopbackPort.h"
#include "testserver/TestServer.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

constexpr int kPollLimitMs = 10000;
using Progress = SocketConnection::Progress;

// A listening socket on 127.0.0.1 that the test accepts from by hand.
class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() {
        if (accepted_ >= 0) ::close(accepted_);
        ::close(fd_);
    }
    int port() const { return port_; }
    // The connection accepted before is closed.
    int accept() {
        if (accepted_ >= 0) ::close(accepted_);
        return accepted_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    void closeAccepted() {
        ::close(accepted_);
        accepted_ = -1;
    }

private:
    int fd_ = -1;
    int accepted_ = -1;
    int port_ = 0;
};

bool waitFor(int fd, short events) {
    pollfd probe{fd, events, 0};
    return ::poll(&probe, 1, kPollLimitMs) == 1;
}

// Drives the connection's set-up as its owner's poll loop would.
Progress advance(SocketConnection& connection, Progress progress) {
    while (progress == Progress::WantRead || progress == Progress::WantWrite) {
        if (!waitFor(connection.fd(), progress == Progress::WantRead ? POLLIN : POLLOUT)) return Progress::Failed;
        progress = connection.advanceConnect();
    }
    return progress;
}

Progress connect(SocketConnection& connection) { return advance(connection, connection.connect()); }

std::string readAll(SocketConnection& connection) {
    std::string received;
    char buffer[4096];
    for (;;) {
        auto result = connection.read(buffer, sizeof buffer);
        if (result.state == Progress::WantRead || result.state == Progress::WantWrite) {
            if (!waitFor(connection.fd(), result.state == Progress::WantRead ? POLLIN : POLLOUT)) break;
            continue;
        }
        if (result.state == Progress::Failed || result.count == 0) break;
        received.append(buffer, static_cast<std::size_t>(result.count));
    }
    return received;
}

TLSClientSettings tlsSettings(bool validates, std::string authority = {}) {
    TLSClientSettings settings;
    settings.validatesCertificateChain = validates;
    settings.trustedAuthorityFile = std::move(authority);
    return settings;
}

void writeAll(SocketConnection& connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        auto result = connection.write(bytes.data() + sent, bytes.size() - sent);
        if (result.state == Progress::Failed) break;
        if (result.count > 0) sent += static_cast<std::size_t>(result.count);
        else if (!waitFor(connection.fd(), result.state == Progress::WantRead ? POLLIN : POLLOUT)) break;
    }
    EXPECT_EQ(sent, bytes.size());
}

TEST(SocketConnectionTest, PlainConnectionCarriesBytesBothWaysAndSeesTheEndOfTheStream) {
    LoopbackListener listener;
    SocketConnection connection("http", "127.0.0.1", listener.port(), false, TLSClientSettings{});
    ASSERT_EQ(connect(connection), Progress::Done);
    const int server = listener.accept();
    ASSERT_GE(server, 0);

    writeAll(connection, "ping");
    char received[4] = {};
    ASSERT_EQ(::recv(server, received, sizeof received, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(received, 4), "ping");

    ASSERT_EQ(::send(server, "pong", 4, 0), 4);
    listener.closeAccepted();
    EXPECT_EQ(readAll(connection), "pong");
    EXPECT_FALSE(connection.error());
}

TEST(SocketConnectionTest, AnIdleConnectionIsOpenUntilThePeerWritesOrCloses) {
    LoopbackListener listener;
    SocketConnection quiet("http", "127.0.0.1", listener.port(), false, TLSClientSettings{});
    ASSERT_EQ(connect(quiet), Progress::Done);
    const int server = listener.accept();
    EXPECT_TRUE(quiet.isIdleAndOpen());
    EXPECT_TRUE(quiet.matches("http", "127.0.0.1", listener.port(), TLSClientSettings{}));
    EXPECT_FALSE(quiet.matches("https", "127.0.0.1", listener.port(), TLSClientSettings{}));
    // Connections opened with other TLS settings are not interchangeable.
    EXPECT_FALSE(quiet.matches("http", "127.0.0.1", listener.port(), tlsSettings(false)));
    EXPECT_FALSE(quiet.matches("http", "127.0.0.1", listener.port(), tlsSettings(true, "/other/ca.pem")));

    ASSERT_EQ(::send(server, "x", 1, 0), 1);
    ASSERT_TRUE(waitFor(quiet.fd(), POLLIN));
    EXPECT_FALSE(quiet.isIdleAndOpen());

    SocketConnection closed("http", "127.0.0.1", listener.port(), false, TLSClientSettings{});
    ASSERT_EQ(connect(closed), Progress::Done);
    listener.accept();
    listener.closeAccepted();
    ASSERT_TRUE(waitFor(closed.fd(), POLLIN));
    EXPECT_FALSE(closed.isIdleAndOpen());
}

TEST(SocketConnectionTest, ARefusedConnectionFailsWithThePosixCode) {
    const int port = LoopbackPort::unused();
    SocketConnection connection("http", "127.0.0.1", port, false, TLSClientSettings{});
    ASSERT_EQ(connect(connection), Progress::Failed);
    ASSERT_TRUE(connection.error());
    EXPECT_EQ(connection.error()->domain(), StreamError::kPOSIXDomain);
    EXPECT_EQ(connection.error()->code(), StreamError::kConnectionRefused);
    // A failed connection is never handed out again.
    EXPECT_FALSE(connection.matches("http", "127.0.0.1", port, TLSClientSettings{}));
    EXPECT_FALSE(connection.isIdleAndOpen());
}

class SocketConnectionTLSTest : public ::testing::TestWithParam<const char*> {
protected:
    TestServer server;
    void SetUp() override {
        server.route("GET", "/hello", [](const auto&, auto& response) { response.set_content("hi", "text/plain"); });
        server.start();
    }
    void TearDown() override { TLSContext::setExtraTrustedAuthorityFile(""); }

    std::string get(SocketConnection& connection) {
        writeAll(connection, "GET /hello HTTP/1.1\r\nHost: " + std::string(GetParam()) + "\r\nConnection: close\r\n\r\n");
        return readAll(connection);
    }
};

TEST_P(SocketConnectionTLSTest, VerifiesTheChainAndTheHostNameBeforeAnyByteGoesOut) {
    SocketConnection untrusted("https", GetParam(), server.httpsPort(), true, TLSClientSettings{});
    ASSERT_EQ(connect(untrusted), Progress::Failed);
    EXPECT_EQ(untrusted.error()->code(), StreamError::kSSLCertificateChainInvalid);

    TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());
    SocketConnection trusted("https", GetParam(), server.httpsPort(), true, TLSClientSettings{});
    ASSERT_EQ(connect(trusted), Progress::Done);
    const std::string reply = get(trusted);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
    EXPECT_TRUE(reply.ends_with("hi")) << reply;
    EXPECT_FALSE(trusted.error());

    // Through a tunnel the name checked is the one TLS starts with.
    SocketConnection tunnel("http", GetParam(), server.httpsPort(), false, TLSClientSettings{});
    ASSERT_EQ(connect(tunnel), Progress::Done);
    ASSERT_EQ(advance(tunnel, tunnel.startTLSThroughTunnel("elsewhere.velora.test")), Progress::Failed);
    EXPECT_EQ(tunnel.error()->code(), StreamError::kSSLCertificateChainInvalid);
}

TEST_P(SocketConnectionTLSTest, WithoutValidationAnyCertificateIsTaken) {
    SocketConnection connection("https", GetParam(), server.httpsPort(), true, tlsSettings(false));
    ASSERT_EQ(connect(connection), Progress::Done);
    EXPECT_TRUE(get(connection).ends_with("hi"));
}

INSTANTIATE_TEST_SUITE_P(Hosts, SocketConnectionTLSTest, ::testing::Values("127.0.0.1", "localhost"));

}  // namespace
