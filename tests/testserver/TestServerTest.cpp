/*
 * Drives a running HTTP and HTTPS server over loopback and compares both the replies and what its
 * recorder kept. The fixture starts a fresh server for each test, so routes and recorded requests
 * don't carry over. Tests add their routes to the running server and then send requests through
 * httplib clients. The burst test works beneath httplib instead, with non-blocking sockets that a
 * single poll loop moves from connecting to sending to reading.
 */
#include <arpa/inet.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "testserver/TestServer.h"

using namespace velora::testserver;

namespace {

// The text is captured by value, so the handler stays valid after the argument is gone.
TestServer::Handler answer(std::string text) {
    return [text](const httplib::Request&, httplib::Response& response) { response.set_content(text, "text/plain"); };
}

// One raw connection that sends a GET as soon as it is connected and reads the
// reply until the server closes.
struct BurstConnection {
    int fd = -1;
    bool sent = false;
    bool ended = false;
    std::string reply;

    explicit BurstConnection(int port) {
        // Non-blocking, so that connect returns at once and the whole burst can be under way
        // before any reply is read.
        fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // EINPROGRESS is the normal result here; poll reports the socket writable once the
        // connection is made. Any other failure ends it with an empty reply, which counts as
        // unanswered.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) end();
    }
    ~BurstConnection() { ::close(fd); }
    // A copy would close the same descriptor a second time.
    BurstConnection(const BurstConnection&) = delete;
    BurstConnection& operator=(const BurstConnection&) = delete;

    // A finished connect shows as writability, so that is awaited until the request is out, and
    // readability after that.
    short events() const { return sent ? POLLIN : POLLOUT; }
    // Takes one step for each report from poll: the first call sends the request, later calls read
    // up to 4096 bytes each. A count of 0 means the server closed, which ends the connection;
    // EAGAIN and EINTR leave it waiting for the next round.
    void advance() {
        if (!sent) {
            // "Connection: close" makes the server close after its reply, which is how the end of
            // the reply is noticed.
            constexpr std::string_view kRequest = "GET /burst HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
            sent = true;
            // The request is tiny, so a short count is treated as a failure and not resumed.
            // MSG_NOSIGNAL turns a broken connection into an error instead of a SIGPIPE that would
            // kill the test process.
            if (send(fd, kRequest.data(), kRequest.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kRequest.size())) end();
            return;
        }
        char buffer[4096];
        ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count > 0) reply.append(buffer, static_cast<std::size_t>(count));
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) end();
    }
    void end() { ended = true; }
    // Checking both ends of the reply rules out an error status as well as a body that was cut
    // short.
    bool answered() const { return reply.starts_with("HTTP/1.1 200") && reply.ends_with("\r\n\r\nburst"); }
};

// Room for both ends of every connection of a burst in this process.
void allowDescriptors(rlim_t wanted) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= wanted) return;
    // A process without privileges can't raise its soft limit above the hard one: 2000 wanted with
    // a hard limit of 1024 gives 1024.
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

class TestServerTest : public ::testing::Test {
protected:
    TestServer server;
    void SetUp() override { server.start(); }
};

TEST_F(TestServerTest, RoutesByMethodAndExactPrefixOrPatternPath) {
    // The prefix is registered before the exact path, so "exact" for /files shows that the more
    // precise route wins even when it came later.
    server.routePrefix("GET", "/files", answer("prefix"));
    server.route("GET", "/files", answer("exact"));
    server.route("POST", "/files", answer("post"));
    server.routeRegex("GET", R"(/items/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("item " + request.matches[1].str(), "text/plain");
    });
    httplib::Client client("127.0.0.1", server.port());

    struct Case {
        std::string path;
        int status;
        std::string body;
    };
    for (const Case& expected : std::vector<Case>{{"/files", 200, "exact"},
                                                  {"/files?sort=name", 200, "exact"},
                                                  {"/files/a/b", 200, "prefix"},
                                                  {"/items/42", 200, "item 42"},
                                                  {"/items/x", 404, ""},
                                                  {"/nothing", 404, ""}}) {
        auto reply = client.Get(expected.path);
        ASSERT_TRUE(reply) << expected.path;
        EXPECT_EQ(reply->status, expected.status) << expected.path;
        // Bodies are compared for status 200 only; for a 404 an empty string stands in, so the
        // wording of the error page is left open.
        EXPECT_EQ(reply->status == 200 ? reply->body : "", expected.body) << expected.path;
    }
    EXPECT_EQ(client.Post("/files", "", "text/plain")->body, "post");
    // No HEAD route was added, so the GET route has to serve it. PUT has no route either and gets
    // 404, although the path is known for other methods.
    EXPECT_EQ(client.Head("/files")->status, 200);
    EXPECT_EQ(client.Put("/files", "", "text/plain")->status, 404);
}

TEST_F(TestServerTest, SlashesInARowRouteAsOneAndAreRecordedAsSent) {
    server.route("POST", "/marketPlat/upload.action", answer("slot"));
    httplib::Client client("127.0.0.1", server.port());
    auto reply = client.Post("//marketPlat//upload.action", "", "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "slot");
    EXPECT_EQ(server.recorder().requests().back().path, "//marketPlat//upload.action");
}

TEST_F(TestServerTest, RecordsEveryRequestBeforeAnswering) {
    server.route("POST", "/upload", answer("stored"));
    httplib::Client client("127.0.0.1", server.port());

    auto reply = client.Post("/upload?name=a%20b&part=2", {{"X-Velora-Test", "yes"}}, "hello body", "text/plain");
    ASSERT_TRUE(reply);
    // Read straight after the reply: a request recorded only after answering could still be
    // missing here.
    ASSERT_EQ(server.recorder().count(), 1u);
    client.Get("/missing");

    auto requests = server.recorder().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/upload");
    // The query is split from the path but stays percent-encoded, so %20 is not turned into a
    // space.
    EXPECT_EQ(requests[0].query, "name=a%20b&part=2");
    EXPECT_EQ(requests[0].header("x-velora-test"), "yes");
    // The client sent no such header, so the record must not show one.
    EXPECT_FALSE(requests[0].hasHeader("REMOTE_ADDR"));
    EXPECT_EQ(requests[0].body, "hello body");
    EXPECT_EQ(requests[1].path, "/missing");
    EXPECT_EQ(requests[1].query, "");

    server.recorder().clear();
    EXPECT_EQ(server.recorder().count(), 0u);
}

// The client's port identifies its TCP connection. Eight requests over one kept connection must
// show one port, and the second client, connecting while the first is still alive, must show
// another.
TEST_F(TestServerTest, RequestsOfOneKeptAliveClientShareAConnection) {
    httplib::Client kept("127.0.0.1", server.port());
    kept.set_keep_alive(true);
    for (int i = 0; i < 8; ++i) kept.Get("/");
    httplib::Client other("127.0.0.1", server.port());
    other.Get("/");

    auto requests = server.recorder().requests();
    ASSERT_EQ(requests.size(), 9u);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(requests[i].remotePort, requests[0].remotePort);
    EXPECT_NE(requests[8].remotePort, requests[0].remotePort);
}

// Each HTTPS test runs once by host name and once by IP address, as the certificate has to match
// both kinds.
class TestServerHttpsTest : public TestServerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(TestServerHttpsTest, VerifiesAgainstItsOwnAuthorityOnly) {
    server.route("GET", "/secure", answer("secret"));
    httplib::SSLClient trusting(GetParam(), server.httpsPort());
    trusting.set_ca_cert_path(server.authority().caCertificatePath().c_str());
    trusting.enable_server_certificate_verification(true);
    auto reply = trusting.Get("/secure");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->body, "secret");

    // This client is not given the authority's certificate, so the chain can't be verified. The
    // error code is checked too, because a failed connection would also give no reply.
    httplib::SSLClient untrusting(GetParam(), server.httpsPort());
    untrusting.enable_server_certificate_verification(true);
    auto refused = untrusting.Get("/secure");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);
}

INSTANTIATE_TEST_SUITE_P(Hosts, TestServerHttpsTest, ::testing::Values("localhost", "127.0.0.1"));

TEST_F(TestServerTest, ARequestSentAsToAProxyIsRoutedByItsPath) {
    server.route("POST", "/miniBuzi/subsProxy", answer("proxied"));
    httplib::Client client("proxy.velora.test", 80);
    // With a proxy set, httplib connects there and sends the full address in the request line, so
    // the made-up host name needs no lookup. Routing uses the path part only, while the recorder
    // keeps the whole address.
    client.set_proxy("127.0.0.1", server.port());
    auto reply = client.Post("/miniBuzi/subsProxy", "", "text/xml");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "proxied");
    EXPECT_EQ(server.recorder().requests().back().path, "http://proxy.velora.test:80/miniBuzi/subsProxy");
}

TEST_F(TestServerTest, MultipartFormBodiesArriveAsSent) {
    const std::string body = "--B\r\nContent-Disposition: form-data; name=\"pic\";filename=\"image\"\r\n\r\nbytes\r\n--B--\r\n";
    // The handler fills these by reference; they can be read after Post returns, since the reply
    // is written after both assignments.
    std::string seenBody;
    std::string seenType;
    server.route("POST", "/form", [&](const httplib::Request& request, httplib::Response& response) {
        seenBody = request.body;
        seenType = request.get_header_value("Content-Type");
        response.set_content("ok", "text/plain");
    });
    httplib::Client client("127.0.0.1", server.port());
    ASSERT_TRUE(client.Post("/form", body, "multipart/form-data; boundary=B"));
    EXPECT_EQ(seenBody, body);
    EXPECT_EQ(seenType, "multipart/form-data; boundary=B");
    EXPECT_EQ(server.recorder().requests().at(0).body, body);
    EXPECT_EQ(server.recorder().requests().at(0).header("Content-Type"), "multipart/form-data; boundary=B");
}

// A burst larger than a short accept queue: connections that did not fit were
// reset or left waiting for the client's SYN to be sent again.
TEST_F(TestServerTest, ABurstOfConnectionsIsAnsweredWithoutResets) {
    constexpr int kBurst = 500;
    // Both ends of 500 connections need 1000 descriptors; asking for 2000 leaves room for whatever
    // else the process has open.
    allowDescriptors(4 * kBurst);
    server.route("GET", "/burst", answer("burst"));
    std::vector<std::unique_ptr<BurstConnection>> connections;
    // BurstConnection can be neither copied nor moved, so the vector holds pointers.
    for (int i = 0; i < kBurst; ++i) connections.push_back(std::make_unique<BurstConnection>(server.port()));

    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // Rebuilt each round, because ended connections drop out and others change from writing to
        // reading. Both vectors are filled together, so index i means the same connection in each.
        std::vector<pollfd> waiting;
        std::vector<BurstConnection*> owners;
        for (const auto& connection : connections) {
            if (connection->ended) continue;
            waiting.push_back({connection->fd, connection->events(), 0});
            owners.push_back(connection.get());
        }
        if (waiting.empty() || std::chrono::steady_clock::now() > patience) break;
        // The 100 ms limit lets the deadline be checked again even when no socket has anything to
        // report.
        poll(waiting.data(), waiting.size(), 100);
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            // Any flag counts, including POLLERR and POLLHUP, which poll reports unasked; the send
            // or recv in advance() then meets the failure.
            if (waiting[i].revents) owners[i]->advance();
        }
    }
    const auto answered = std::ranges::count_if(connections, [](const auto& one) { return one->answered(); });
    EXPECT_EQ(answered, kBurst);
}
