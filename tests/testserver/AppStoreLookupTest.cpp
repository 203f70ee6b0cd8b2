#include "testserver/AppStoreLookup.h"

#include <gtest/gtest.h>

#include <httplib.h>

using namespace velora::testserver;

namespace {

TEST(AppStoreLookupTest, AnswersThePublishedVersionOrABodyATestSets) {
    TestServer server;
    AppStoreLookup lookup;
    lookup.install(server);
    server.start();
    httplib::Client client("127.0.0.1", server.port());
    const auto body = [&] { return client.Get("/lookup?id=1")->body; };
    EXPECT_EQ(body(), R"({"results":[]})");
    lookup.setPublishedVersion("2.0");
    EXPECT_EQ(body(), R"({"results":[{"version":"2.0"}]})");
    lookup.setRawReply("garbage");
    EXPECT_EQ(body(), "garbage");
    EXPECT_EQ(lookup.lookups(), 3);
    EXPECT_EQ(AppStoreLookup::lookupAddress(server), server.baseUrl() + "/lookup?id=%@");
    server.stop();
}

}  // namespace
