#include "testserver/CloudService.h"

#include <gtest/gtest.h>
#include <thread>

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
        // The file is whole: a chunk sent again is taken and changes nothing.
        {chunkHeaders(taskID, "bytes=0-4", "10"), "ABCDE", 200},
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

namespace {

using Fault = TransferFaults::ReplyFault;

class CloudServiceFaultTest : public CloudServiceTest {
protected:
    void TearDown() override {
        cloud.transferFaults().release();
        CloudServiceTest::TearDown();
    }

    std::string taskFor(const std::string& name, std::int64_t size) {
        return cloud.store().createUploadTask(cloud.store().topCatalogID(), std::nullopt, {{name, size, "", "", {}}})
            .value.taskID;
    }
    httplib::Result postChunk(const std::string& taskID, std::int64_t first, const std::string& bytes,
                              std::int64_t size) {
        const std::string range = "bytes=" + std::to_string(first) + "-" +
                                  std::to_string(first + static_cast<std::int64_t>(bytes.size()) - 1);
        return client->Post(CloudService::kUploadPath, chunkHeaders(taskID, range, std::to_string(size)), bytes,
                            "name=a.bin");
    }
    std::int64_t received(const std::string& taskID) { return cloud.store().uploadTask(taskID)->files[0].receivedBytes; }
    void waitUntilHeld() {
        while (cloud.transferFaults().holding() == 0) std::this_thread::yield();
    }
};

TEST_F(CloudServiceFaultTest, AnArmedReplyFaultAnswersTheNextRequestOfItsTypeInPlaceOfTheDisk) {
    const std::string taskID = taskFor("a.bin", 4);
    const std::string body[] = {
        "<pcUploadFileRequest><uploadContentList length=\"1\"><uploadContentInfo><contentName>n.txt</contentName>"
        "<contentSize>3</contentSize></uploadContentInfo></uploadContentList></pcUploadFileRequest>",
        "<syncUploadTaskInfo><taskList length=\"1\"><LiteTaskInfo><taskID>" + taskID +
            "</taskID></LiteTaskInfo></taskList></syncUploadTaskInfo>",
        "<delUploadTask><taskID>" + taskID + "</taskID></delUploadTask>",
        "<downloadRequest><contentID>none</contentID></downloadRequest>",
    };
    const int types[] = {5000, 5001, 5002, 5003};
    struct Case {
        Fault fault;
        int status;
        std::string code;
    };
    const Case cases[] = {{Fault::ErrorCode, 200, "resultCode=\"1\""},
                          {Fault::Http500, 500, ""},
                          {Fault::Busy, 200, "resultCode=\"200000503\""},
                          {Fault::TokenTimeout, 200, "resultCode=\"1042\""},
                          {Fault::Garbage, 200, "<upl"}};
    const httplib::Headers signedWith{{"Authorization", kAuthorization}};
    for (std::size_t i = 0; i < 4; ++i) {
        for (const auto& c : cases) {
            cloud.transferFaults().failNextReply(types[i], c.fault, 1);
            auto faulted = client->Post("/salvoriaApp/devapp/ITransfer", signedWith, body[i], "text/xml");
            ASSERT_TRUE(faulted);
            EXPECT_EQ(faulted->status, c.status) << types[i];
            EXPECT_NE(faulted->body.find(c.code), std::string::npos) << types[i] << " " << faulted->body;
            EXPECT_TRUE(cloud.store().uploadTask(taskID)) << "the disk saw a faulted " << types[i];
        }
    }
    EXPECT_TRUE(cloud.store().contentsNamed("n.txt").empty());
    auto normal = client->Post("/salvoriaApp/devapp/ITransfer", signedWith, body[2], "text/xml");
    EXPECT_NE(normal->body.find("resultCode=\"0\""), std::string::npos);
    EXPECT_FALSE(cloud.store().uploadTask(taskID));
}

TEST_F(CloudServiceFaultTest, AChunkCutAfterSomeBytesKeepsThemAndGetsNoReply) {
    const std::string taskID = taskFor("a.bin", 10);
    cloud.transferFaults().breakNextChunk(TransferFaults::Break::Close, 3);
    auto cut = postChunk(taskID, 0, "0123456789", 10);
    EXPECT_FALSE(cut);
    EXPECT_EQ(received(taskID), 3);

    auto rest = postChunk(taskID, 3, "3456789", 10);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->status, 200);
    auto file = cloud.store().contentsNamed("a.bin");
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(std::string(file[0].bytes->begin(), file[0].bytes->end()), "0123456789");
    EXPECT_EQ(file[0].parentCatalogID, cloud.store().topCatalogID());
}

TEST_F(CloudServiceFaultTest, AHeldChunkWaitsForReleaseWithItsFirstBytesKept) {
    const std::string taskID = taskFor("a.bin", 10);
    cloud.transferFaults().breakNextChunk(TransferFaults::Break::Hold, 4);
    std::thread sender([&] {
        auto reply = postChunk(taskID, 0, "0123456789", 10);
        EXPECT_TRUE(reply && reply->status == 200);
    });
    waitUntilHeld();
    EXPECT_EQ(received(taskID), 4);
    cloud.transferFaults().release();
    sender.join();
    EXPECT_EQ(received(taskID), 10);
}

// A server going down must not wait on a chunk that arrives after the last release.
TEST_F(CloudServiceFaultTest, OnceHoldingStopsNoLaterTransferWaits) {
    cloud.transferFaults().stopHolding();
    EXPECT_FALSE(cloud.transferFaults().waitForRelease([] { return true; }));
    EXPECT_EQ(cloud.transferFaults().holding(), 0);
}

TEST_F(CloudServiceFaultTest, AnEmptyFileDownloadsAsAnEmptyReply) {
    const std::string path = std::string(CloudService::kDownloadPrefix) +
                             cloud.store().addContent(cloud.store().topCatalogID(), "e.bin", Bytes()).value.contentID;
    auto reply = client->Get(path);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(reply->body.empty());
}

TEST_F(CloudServiceFaultTest, ADownloadCutOrHeldAfterSomeBytes) {
    const Bytes bytes(100'000, 'x');
    const std::string path = std::string(CloudService::kDownloadPrefix) +
                             cloud.store().addContent(cloud.store().topCatalogID(), "d.bin", bytes).value.contentID;
    auto fetch = [&](std::size_t& got) {
        return client->Get(path, [&](const char*, std::size_t length) {
            got += length;
            return true;
        });
    };
    cloud.transferFaults().breakNextDownload(TransferFaults::Break::Close, 20'000);
    std::size_t cutAt = 0;
    EXPECT_FALSE(fetch(cutAt));
    EXPECT_EQ(cutAt, 20'000u);

    cloud.transferFaults().breakNextDownload(TransferFaults::Break::Hold, 30'000);
    std::size_t whole = 0;
    std::thread receiver([&] { EXPECT_TRUE(fetch(whole)); });
    waitUntilHeld();
    cloud.transferFaults().release();
    receiver.join();
    EXPECT_EQ(whole, bytes.size());
}

}  // namespace
