// The client library end to end against the loopback cloud service.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/TempDirectory.h"
#include "testserver/CloudService.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

struct Reply {
    DictRef dict;
    int status;
};

class ReplyCollector : public ICloudProtocolUI {
public:
    std::vector<Reply> replies;
    void handleResponse(const DictRef& dict, int, int status) override { replies.push_back({dict, status}); }
};

class TransferCollector : public ITransferProtocol {
public:
    std::vector<int> completions;
    std::function<void(int)> onCompletion;
    void fileReponse(const std::string&, int status) override {
        completions.push_back(status);
        if (onCompletion) onCompletion(status);
    }
};

// Progress comes on the network thread.
class ProgressCollector : public TransferCollector {
public:
    void fileProgress(const std::string&, float progress) override {
        std::lock_guard lock(mutex_);
        fractions_.push_back(progress);
    }
    std::vector<float> fractions() {
        std::lock_guard lock(mutex_);
        return fractions_;
    }

private:
    std::mutex mutex_;
    std::vector<float> fractions_;
};

void expectGrowingFractionsEndingAtOne(const std::vector<float>& fractions) {
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_GT(fractions.front(), 0.0f);
    EXPECT_FLOAT_EQ(fractions.back(), 1.0f);
}

Bytes patterned(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + i / 7) & 0xFF);
    return bytes;
}

class ClientLoopbackTest : public ::testing::Test {
protected:
    IClient& client = IClient::sharedInstance();
    TestServer server;
    std::unique_ptr<CloudService> cloud;
    TempDirectory folder;

    void SetUp() override {
        server.start();
        cloud = std::make_unique<CloudService>(server);
        Config& config = Config::getInstance();
        config.setStrOseServer(server.baseUrl() + Config::kCloudRoot);
        config.setStrMobileNumber(cloud->account().mobileNumber());
        config.setStrAasToken(cloud->account().token());
    }

    void TearDown() override {
        cloud->releaseDownloads();
        server.stop();
        Config::getInstance().setStrAasToken(std::nullopt);
        Config::getInstance().setBRelease(false);
    }

    static bool pumpUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, kPatience); }

    std::vector<RecordedRequest> requestsTo(const std::string& pathPrefix) {
        std::vector<RecordedRequest> matching;
        for (auto& request : server.recorder().requests()) {
            if (request.path.rfind(pathPrefix, 0) == 0) matching.push_back(std::move(request));
        }
        return matching;
    }
};

TEST_F(ClientLoopbackTest, DiskInfoReachesTheRegisteredHandler) {
    cloud->account().setDiskSizes("2048", "1536");
    auto handler = std::make_shared<ReplyCollector>();
    const std::string number = cloud->account().mobileNumber();
    client.registerResponseHandler(handler, 6000);

    EXPECT_EQ(client.postRequest(Dict::make({{"MSISDN", number}, {"ownerMSISDN", number}}), 6000), 0);
    ASSERT_TRUE(pumpUntil([&] { return !handler->replies.empty(); }));
    client.unregisterResponseHander(handler, 6000);

    EXPECT_EQ(handler->replies[0].status, 0);
    EXPECT_EQ(handler->replies[0].dict->get("diskSize").string(), "2048");
    EXPECT_EQ(handler->replies[0].dict->get("freeDiskSize").string(), "1536");
    auto requests = requestsTo("/salvoriaApp/devapp/IUser");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/xml");
    EXPECT_EQ(requests[0].header("Authorization"), HttpParam::authorizationValue());
    EXPECT_EQ(requests[0].header("x-UserAgent"), HttpParam::getUserAgentValue());
    EXPECT_EQ(requests[0].header("x-zerozu-channelSrc"), "10000021");
    EXPECT_EQ(requests[0].header("pragma"), "no-cache");
}

TEST_F(ClientLoopbackTest, AServerFailureCodeIsTheStatus) {
    auto handler = std::make_shared<ReplyCollector>();
    client.registerResponseHandler(handler, 6000);
    EXPECT_EQ(client.postRequest(Dict::make({{"MSISDN", "10000000000"}}), 6000), 0);
    ASSERT_TRUE(pumpUntil([&] { return !handler->replies.empty(); }));
    client.unregisterResponseHander(handler, 6000);
    EXPECT_EQ(handler->replies[0].status, 9100);
    EXPECT_EQ(handler->replies[0].dict->get("desc").string(), "no such user");
}

TEST_F(ClientLoopbackTest, FileUploadedInThreeChunksArrivesWhole) {
    constexpr std::int64_t kSize = 1'200'000;
    const Bytes contents = patterned(kSize);
    const std::string path = folder / "video.mp4";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, contents));
    const std::string taskID = cloud->account().createUploadTask("video.mp4", kSize);
    const std::pair<std::int64_t, std::int64_t> chunks[] = {{0, 524288}, {524289, 1048576}, {1048577, kSize}};

    auto uploader = std::make_shared<TransferCollector>();
    std::size_t next = 0;
    auto postNext = [&] {
        client.registerFileUpLoadHandler(uploader, taskID);
        client.postFileUpLoadRequest(Dict::make({{"upTaskID", taskID}, {"filePath", path}, {"upUrl", cloud->uploadUrl()},
                                                 {"contentName", "video.mp4"}, {"beginPos", chunks[next].first},
                                                 {"endPos", chunks[next].second}}));
        ++next;
    };
    uploader->onCompletion = [&](int) {
        client.unregisterFileHander(uploader, taskID);
        if (next < std::size(chunks)) postNext();
    };
    postNext();
    ASSERT_TRUE(pumpUntil([&] { return uploader->completions.size() == std::size(chunks); }));

    EXPECT_EQ(uploader->completions, std::vector<int>(3, 0));
    auto task = cloud->account().uploadTask(taskID);
    EXPECT_EQ(task->rejectedChunks, 0);
    EXPECT_EQ(task->receivedBytes, kSize);
    EXPECT_EQ(task->data, contents);
    auto requests = requestsTo(CloudService::kUploadPath);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].header("Range"), "bytes=1048576-1199999");
    EXPECT_EQ(requests[2].header("Content-Length"), "151424");
}

TEST_F(ClientLoopbackTest, DownloadPausedHalfwayResumesToAnIdenticalFile) {
    constexpr std::size_t kSize = 1'000'000;
    const Bytes contents = patterned(kSize);
    cloud->account().putFile("f42", contents);
    cloud->holdDownloadsAfter(kSize / 2);
    const std::string savePath = folder / "saved.bin";
    const std::string temporaryPath = savePath + "_temp";
    auto download = Dict::make({{"fileID", "f42"}, {"savePath", savePath}, {"downUrl", cloud->downloadUrl("f42")}});
    auto downloader = std::make_shared<TransferCollector>();
    FileManager& files = FileManager::defaultManager();

    client.postFileDownRequestWithHandler(download, downloader);
    ASSERT_TRUE(pumpUntil([&] { return files.fileSize(temporaryPath).value_or(0) >= kSize / 4; }));
    client.pauseDownLoad("f42");
    ASSERT_TRUE(pumpUntil([&] { return downloader->completions.size() == 1; }));
    EXPECT_EQ(downloader->completions[0], -1);
    const auto kept = files.fileSize(temporaryPath).value_or(0);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, kSize);

    cloud->releaseDownloads();
    client.postFileDownRequest(download);
    ASSERT_TRUE(pumpUntil([&] { return downloader->completions.size() == 2; }));
    client.unregisterFileHander(downloader, "f42");

    EXPECT_EQ(downloader->completions[1], 0);
    EXPECT_EQ(files.contentsAtPath(savePath), contents);
    EXPECT_FALSE(files.fileExists(temporaryPath));
    auto requests = requestsTo(CloudService::kDownloadPrefix);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Range"), "bytes=" + std::to_string(kept) + "-");
}

TEST_F(ClientLoopbackTest, TransferProgressReachesTheFirstRegisteredHandler) {
    constexpr std::size_t kSize = 3'000'000;
    cloud->account().putFile("f7", patterned(kSize));
    auto download = Dict::make({{"fileID", "f7"}, {"savePath", folder / "f7.bin"}, {"downUrl", cloud->downloadUrl("f7")}});
    auto first = std::make_shared<ProgressCollector>();
    auto second = std::make_shared<ProgressCollector>();
    client.postFileDownRequestWithHandler(download, first);
    client.registerFileDownHandler(second, "f7");
    ASSERT_TRUE(pumpUntil([&] { return first->completions.size() == 1; }));
    client.unregisterFileHander(first, "f7");
    client.unregisterFileHander(second, "f7");
    EXPECT_EQ(first->completions[0], 0);
    expectGrowingFractionsEndingAtOne(first->fractions());
    EXPECT_TRUE(second->fractions().empty());

    const std::string taskID = cloud->account().createUploadTask("a.bin", 5000);
    const std::string path = folder / "a.bin";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, patterned(5000)));
    auto uploader = std::make_shared<ProgressCollector>();
    client.registerFileUpLoadHandler(uploader, taskID);
    client.postFileUpLoadRequest(Dict::make({{"upTaskID", taskID}, {"filePath", path}, {"upUrl", cloud->uploadUrl()},
                                             {"contentName", "a.bin"}, {"beginPos", 0}, {"endPos", 5000}}));
    ASSERT_TRUE(pumpUntil([&] { return uploader->completions.size() == 1; }));
    client.unregisterFileHander(uploader, taskID);
    expectGrowingFractionsEndingAtOne(uploader->fractions());
}

TEST_F(ClientLoopbackTest, MessageDetailBoundaryIsPublishedBeforeTheReplyIsRead) {
    const Bytes attachment = patterned(3000);
    cloud->account().putMessageAttachment("m7", attachment);
    auto handler = std::make_shared<ReplyCollector>();
    client.registerResponseHandler(handler, 4002);

    EXPECT_EQ(client.postRequest(Dict::make({{"account", cloud->account().mobileNumber()}, {"msgID", "m7"}}), 4002), 0);
    ASSERT_TRUE(pumpUntil([&] { return !handler->replies.empty(); }));
    client.unregisterResponseHander(handler, 4002);

    EXPECT_EQ(handler->replies[0].status, 0);
    EXPECT_EQ(handler->replies[0].dict->get("MsgAttachmentData").data(), attachment);
    EXPECT_EQ(requestsTo("/salvoriaApp/extIntf/IMessage").size(), 1u);
}

}  // namespace
