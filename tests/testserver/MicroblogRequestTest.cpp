#include "testserver/MicroblogRequest.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include "testserver/TestServer.h"

namespace velora::testserver {
namespace {

// RFC 5849 §3.5.1: header values are percent-encoded once, and "+" in a
// signature is an escaped "%2B", never a blank.
TEST(MicroblogRequest, AuthorizationValuesAreDecodedOnce) {
    TestServer server;
    std::optional<MicroblogRequest> read;
    server.route("POST", "/p", [&](const httplib::Request& request, httplib::Response&) {
        read = MicroblogRequest::read(request, false);
    });
    server.start();
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Headers headers{
        {"Authorization", "OAuth realm=\"\", oauth_signature=\"a%2Bb%2Fc%3D\", oauth_token=\"t%20u%25\""}};
    ASSERT_TRUE(client.Post("/p", headers, "", "application/x-www-form-urlencoded"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->parameter("oauth_signature"), "a+b/c=");
    EXPECT_EQ(read->parameter("oauth_token"), "t u%");
    EXPECT_FALSE(read->parameter("realm"));
}

}  // namespace
}  // namespace velora::testserver
