#include "testserver/CloudService.h"

#include <gtest/gtest.h>

using namespace velora::testserver;

namespace {

// Basic, of "mobile:" and the account's default number and token.
constexpr const char* kAuthorization = "Basic bW9iaWxlOjEzODAwMTM4MDAwOmxvb3BiYWNrLWFhcy10b2tlbg==";

class CloudServiceTest : public ::testing::Test {
protected:
    TestServer server;
    CloudService cloud{server};
    std::unique_ptr<httplib::Client> client;

    void SetUp() override {
        server.start();
        client = std::make_unique<httplib::Client>(server.baseUrl());
    }
    void TearDown() override { server.stop(); }

    httplib::Headers chunkHeaders(const std::string& taskID, const std::string& range, const std::string& size) {
        return {{"Authorization", kAuthorization},
                {"rangeType", "0"},
                {"Range", range},
                {"contentSize", size},
                {"UploadtaskID", taskID}};
    }
};

TEST_F(CloudServiceTest, XmlRequestsAreRoutedByTheirRootElement) {
    cloud.account().setDiskSizes("10", "4");
    const std::string number = cloud.account().mobileNumber();
    auto disk = client->Post("/salvoriaApp/devapp/IUser", "<getDiskInfo><MSISDN>" + number + "</MSISDN></getDiskInfo>",
                             "text/xml");
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->body,
              "<result resultCode=\"0\"><diskInfo><diskSize>10</diskSize><freeDiskSize>4</freeDiskSize></diskInfo></result>");

    auto unknown = client->Post("/salvoriaApp/extIntf/IWhatever", "<noSuchRequest/>", "text/xml");
    ASSERT_TRUE(unknown);
    EXPECT_NE(unknown->body.find("resultCode=\"9000\""), std::string::npos);
}

TEST_F(CloudServiceTest, ChunksWhoseHeadersDisagreeWithTheirBytesAreRejected) {
    auto created = cloud.store().createUploadTask(cloud.store().topCatalogID(), std::nullopt, {{"a.txt", 10, "", "", {}}});
    const std::string taskID = created.value.taskID;
    struct Case {
        httplib::Headers headers;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {chunkHeaders(taskID, "bytes=0-4", "10"), "01234", 200},
        {chunkHeaders(taskID, "bytes=5-9", "11"), "56789", 400},
        {chunkHeaders(taskID, "bytes=5-9", "10"), "5678", 400},
        {chunkHeaders("task-unknown", "bytes=5-9", "10"), "56789", 400},
        {chunkHeaders(taskID, "bytes=5-524287", "10"), "56789", 200},
    };
    for (const auto& c : cases) {
        auto reply = client->Post(CloudService::kUploadPath, c.headers, c.body, "name=a.txt");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status) << c.body;
    }
    auto wrongName = client->Post(CloudService::kUploadPath, chunkHeaders(taskID, "bytes=0-4", "10"), "01234",
                                  "name=b.txt");
    EXPECT_EQ(wrongName->status, 400);

    EXPECT_EQ(cloud.store().uploadTask(taskID)->rejectedChunks, 3);
    auto file = cloud.store().content(created.value.files[0].contentID);
    ASSERT_TRUE(file);
    EXPECT_EQ(std::string(file->bytes->begin(), file->bytes->end()), "0123456789");
}

TEST_F(CloudServiceTest, EveryChunkIsAnsweredWholeWithTheResultXml) {
    const std::string content = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!?";
    auto created = cloud.store().createUploadTask(cloud.store().topCatalogID(), std::nullopt, {{"a.txt", 64, "", "", {}}});
    for (int first = 0; first < 64; first += 16) {
        const std::string range = "bytes=" + std::to_string(first) + "-" + std::to_string(first + 15);
        auto reply = client->Post(CloudService::kUploadPath, chunkHeaders(created.value.taskID, range, "64"),
                                  content.substr(static_cast<std::size_t>(first), 16), "name=a.txt");
        ASSERT_TRUE(reply) << range;
        EXPECT_EQ(reply->status, 200) << range;
        EXPECT_EQ(reply->body, "<result resultCode=\"0\"></result>") << range;
        EXPECT_FALSE(reply->has_header("Content-Range")) << range;
    }
    auto file = cloud.store().content(created.value.files[0].contentID);
    ASSERT_TRUE(file);
    EXPECT_EQ(std::string(file->bytes->begin(), file->bytes->end()), content);
}

TEST_F(CloudServiceTest, DownloadsHonourRanges) {
    const std::string id =
        cloud.store().addContent(cloud.store().topCatalogID(), "f1", Bytes{'a', 'b', 'c', 'd', 'e'}).value.contentID;
    auto whole = client->Get(std::string(CloudService::kDownloadPrefix) + id);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->body, "abcde");
    auto rest = client->Get(std::string(CloudService::kDownloadPrefix) + id, {{"Range", "bytes=2-"}});
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->status, 206);
    EXPECT_EQ(rest->body, "cde");
    EXPECT_EQ(client->Get(std::string(CloudService::kDownloadPrefix) + "missing")->status, 404);
}

}  // namespace

TEST_F(CloudServiceTest, SwitchesForABusyRequestAndAnExpiredToken) {
    const std::string number = cloud.account().mobileNumber();
    const std::string diskInfo = "<getDiskInfo><MSISDN>" + number + "</MSISDN></getDiskInfo>";
    cloud.setBusyRequest("getDiskInfo");
    EXPECT_NE(client->Post("/salvoriaApp/devapp/IUser", diskInfo, "text/xml")->body.find("resultCode=\"200000503\""),
              std::string::npos);
    cloud.setBusyRequest(std::nullopt);
    EXPECT_NE(client->Post("/salvoriaApp/devapp/IUser", diskInfo, "text/xml")->body.find("resultCode=\"0\""),
              std::string::npos);

    const std::string listing = "<getDisk><MSISDN>" + number + "</MSISDN><catalogID>root</catalogID></getDisk>";
    httplib::Headers signedWith{{"Authorization", kAuthorization}};
    EXPECT_EQ(client->Post("/salvoriaApp/devapp/ICatalog", signedWith, listing, "text/xml")->body.find("1042"),
              std::string::npos);
    cloud.account().expireToken();
    EXPECT_NE(client->Post("/salvoriaApp/devapp/ICatalog", signedWith, listing, "text/xml")->body.find(
                  "resultCode=\"1042\""),
              std::string::npos);
}
