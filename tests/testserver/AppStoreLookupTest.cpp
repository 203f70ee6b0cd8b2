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

TEST(AppStoreLookupTest, ServesAStorePageForEachNumericId) {
    TestServer server;
    AppStoreLookup lookup;
    lookup.install(server);
    server.start();
    httplib::Client client("127.0.0.1", server.port());
    const auto page = client.Get("/app/id560000101");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("560000101"), std::string::npos);
    for (const char* refused : {"/app/id", "/app/id12x", "/app/id1/../lookup"}) {
        EXPECT_EQ(client.Get(refused)->status, 404) << refused;
    }
    EXPECT_EQ(AppStoreLookup::storePageAddress(server), server.baseUrl() + "/app/id%@");
    EXPECT_EQ(lookup.lookups(), 0);
    server.stop();
}

}  // namespace
