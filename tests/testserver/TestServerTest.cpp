#include <gtest/gtest.h>

#include "testserver/TestServer.h"

using namespace velora::testserver;

namespace {

TestServer::Handler answer(std::string text) {
    return [text](const httplib::Request&, httplib::Response& response) { response.set_content(text, "text/plain"); };
}

}  // namespace

class TestServerTest : public ::testing::Test {
protected:
    TestServer server;
    void SetUp() override { server.start(); }
};

TEST_F(TestServerTest, RoutesByMethodAndExactPrefixOrPatternPath) {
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
        EXPECT_EQ(reply->status == 200 ? reply->body : "", expected.body) << expected.path;
    }
    EXPECT_EQ(client.Post("/files", "", "text/plain")->body, "post");
    EXPECT_EQ(client.Head("/files")->status, 200);
    EXPECT_EQ(client.Put("/files", "", "text/plain")->status, 404);
}

TEST_F(TestServerTest, RecordsEveryRequestBeforeAnswering) {
    server.route("POST", "/upload", answer("stored"));
    httplib::Client client("127.0.0.1", server.port());

    auto reply = client.Post("/upload?name=a%20b&part=2", {{"X-Velora-Test", "yes"}}, "hello body", "text/plain");
    ASSERT_TRUE(reply);
    ASSERT_EQ(server.recorder().count(), 1u);
    client.Get("/missing");

    auto requests = server.recorder().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/upload");
    EXPECT_EQ(requests[0].query, "name=a%20b&part=2");
    EXPECT_EQ(requests[0].header("x-velora-test"), "yes");
    EXPECT_FALSE(requests[0].hasHeader("REMOTE_ADDR"));
    EXPECT_EQ(requests[0].body, "hello body");
    EXPECT_EQ(requests[1].path, "/missing");
    EXPECT_EQ(requests[1].query, "");

    server.recorder().clear();
    EXPECT_EQ(server.recorder().count(), 0u);
}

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

class TestServerHttpsTest : public TestServerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(TestServerHttpsTest, VerifiesAgainstItsOwnAuthorityOnly) {
    server.route("GET", "/secure", answer("secret"));
    httplib::SSLClient trusting(GetParam(), server.httpsPort());
    trusting.set_ca_cert_path(server.authority().caCertificatePath().c_str());
    trusting.enable_server_certificate_verification(true);
    auto reply = trusting.Get("/secure");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->body, "secret");

    httplib::SSLClient untrusting(GetParam(), server.httpsPort());
    untrusting.enable_server_certificate_verification(true);
    auto refused = untrusting.Get("/secure");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);
}

INSTANTIATE_TEST_SUITE_P(Hosts, TestServerHttpsTest, ::testing::Values("localhost", "127.0.0.1"));

TEST_F(TestServerTest, MultipartFormBodiesArriveAsSent) {
    const std::string body = "--B\r\nContent-Disposition: form-data; name=\"pic\";filename=\"image\"\r\n\r\nbytes\r\n--B--\r\n";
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
