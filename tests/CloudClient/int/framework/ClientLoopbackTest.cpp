// The client library end to end against the loopback cloud service.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/IClient.h"
#include "formats/log/ZLLog.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextEncoding.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxResponseOptions.h"

using namespace velora::cloud;
using namespace velora::formats::log;
using namespace velora::platform;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

using ClientLoopbackTest = ClientLoopbackFixture;

// Completions on the main thread, progress on the network thread.
class ProgressCollector : public ITransferProtocol {
public:
    // Needs no lock, as it is filled and read on the main thread, unlike the fractions.
    std::vector<int> completions;
    void fileReponse(const std::string&, int status) override { completions.push_back(status); }
    void fileProgress(const std::string&, float progress) override {
        std::lock_guard lock(mutex_);
        fractions_.push_back(progress);
    }
    // Hands out a copy made under the lock, so a test can walk through it while the network thread
    // may still be adding.
    std::vector<float> fractions() {
        std::lock_guard lock(mutex_);
        return fractions_;
    }

private:
    std::mutex mutex_;
    std::vector<float> fractions_;
};

// Stands for a tap on the screen: work posted to the main loop the moment
// the dispatcher is handed a reply that starts with `line`, before that
// reply is read. The dispatcher logs the arrival synchronously.
class TapOnArrival : public ZLLogger {
public:
    TapOnArrival(std::string line, std::function<void()> tap) : line_(std::move(line)), tap_(std::move(tap)) {}
    void logMessage(const ZLLogMessage& message) override {
        // Searching backwards from position 0 makes this a test for the prefix alone. The tap is
        // posted, not called, so it runs when the main loop next gets a turn. A main loop busy
        // reading the page would let it run only after the page was delivered.
        if (message.logMsg->rfind(line_, 0) == 0) RunLoop::main().post(tap_);
    }
    ZLLogFormatterRef logFormatter() override { return nullptr; }
    void setLogFormatter(ZLLogFormatterRef) override {}

private:
    const std::string line_;
    const std::function<void()> tap_;
};

// Writes each page it is given into the list of events, beside the taps.
class PageRecorder : public ICloudProtocolUI {
public:
    // Keeps a reference, so the list of events has to outlive the recorder.
    explicit PageRecorder(std::vector<std::string>& events) : events_(events) {}
    DictRef page;
    // A value that stands until a reply has come, distinct from success at 0 and failure at -1.
    int status = -99;
    void handleResponse(const DictRef& dict, int, int replyStatus) override {
        page = dict;
        status = replyStatus;
        events_.push_back("page");
    }

private:
    std::vector<std::string>& events_;
};

void expectGrowingFractionsEndingAtOne(const std::vector<float>& fractions) {
    // An assertion in a helper leaves the helper but not the test that called it. Here it protects
    // front() and back(), which must not be called on an empty vector.
    ASSERT_FALSE(fractions.empty());
    // Equal neighbours pass, so a fraction may be reported twice but may not go back.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_GT(fractions.front(), 0.0f);
    EXPECT_FLOAT_EQ(fractions.back(), 1.0f);
}

TEST_F(ClientLoopbackTest, DiskInfoReachesTheRegisteredHandler) {
    cloud->account().setDiskSizes("2048", "1536");
    auto handler = std::make_shared<ReplyCollector>();
    const std::string number = cloud->account().mobileNumber();
    client.registerResponseHandler(handler, 6000);

    // The 0 says that the request was taken on. The server's answer comes later, as the status of
    // the reply.
    EXPECT_EQ(client.postRequest(Dict::make({{"MSISDN", number}, {"ownerMSISDN", number}}), 6000), 0);
    // The reply is delivered while the main loop is pumped. The assertion also guards the access
    // to replies[0] below.
    ASSERT_TRUE(pumpUntil([&] { return !handler->replies.empty(); }));
    client.unregisterResponseHander(handler, 6000);

    EXPECT_EQ(handler->replies[0].status, 0);
    EXPECT_EQ(handler->replies[0].dict->get("diskSize").string(), "2048");
    EXPECT_EQ(handler->replies[0].dict->get("freeDiskSize").string(), "1536");
    auto requests = requestsTo("/salvoriaApp/devapp/IUser");
    // A single request also rules out a silent retry.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/xml");
    // The expected text is asked of HttpParam again after the request was sent, so this holds only
    // while the function gives the same value on both calls.
    EXPECT_EQ(requests[0].header("Authorization"), HttpParam::authorizationValue());
    EXPECT_EQ(requests[0].header("x-UserAgent"), HttpParam::getUserAgentValue());
    EXPECT_EQ(requests[0].header("x-zerozu-channelSrc"), "10000021");
    EXPECT_EQ(requests[0].header("pragma"), "no-cache");
}

TEST_F(ClientLoopbackTest, TheMainLoopAnswersWhileALargeFolderPageIsRead) {
    // The loopback service under the sanitizers takes seconds to answer a few
    // thousand entries; the order of events does not hang on the size.
    constexpr int kFiles = 2000;
    const std::string folderID = cloud->store().createCatalog(cloud->store().rootCatalogID(), "big").value.catalogID;
    // The files are empty because the listing is what matters, and the names carry characters
    // outside ASCII to test the text encoding on the way back.
    for (int i = 0; i < kFiles; ++i) cloud->store().addContent(folderID, "照片 " + std::to_string(i) + ".jpg", Bytes{});
    std::vector<std::string> events;
    // The level is shared by the whole process, so it is kept here and put back after the reply.
    // The info bit is added because the arrival line has to be logged for the tap to fire.
    const int level = ClientLog::level();
    ClientLog::setLevel(level | ClientLog::kInfo);
    // Must match the start of the dispatcher's log line letter for letter, odd spelling included.
    // If that wording changes, the tap never fires and the comparison of events fails.
    auto tap = std::make_shared<TapOnArrival>("ICloudMangager: status = 0, type = 2001,",
                                              [&] { events.push_back("tap"); });
    ZLLog::addLogger(tap);
    auto handler = std::make_shared<PageRecorder>(events);
    client.registerResponseHandler(handler, 2001);

    const std::string number = cloud->account().mobileNumber();
    // Asks for entries 1 to 2000, both included, so the whole folder comes as one page.
    EXPECT_EQ(client.postRequest(Dict::make({{"MSISDN", number}, {"catalogID", folderID}, {"startNumber", 1},
                                             {"endNumber", kFiles}}),
                                 2001),
              0);
    // The result is kept and asserted further down, because a failed assertion returns at once.
    // The handler and the logger have to be removed first: both reach into the local list of
    // events.
    const bool listed = pumpUntil([&] { return handler->page != nullptr; });
    client.unregisterResponseHander(handler, 2001);
    ZLLog::removeLogger(tap);
    ClientLog::setLevel(level);

    ASSERT_TRUE(listed);
    // The tap was posted when the reply arrived, before it was read. Its coming first shows that
    // the main loop was free during the reading; had the page been read on that loop, "page" would
    // stand in front.
    EXPECT_EQ(events, (std::vector<std::string>{"tap", "page"}));
    EXPECT_EQ(handler->status, 0);
    const auto files = handler->page->get("contentList").array();
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), static_cast<std::size_t>(kFiles));
    for (int i = 0; i < kFiles; ++i) {
        // The service writes names as the application reads them back: UTF-8 bytes taken as Latin-1.
        const std::string name = files->at(i)["contentName"].stringValue();
        ASSERT_EQ(TextEncoding::latin1TextAsUtf8(name), "照片 " + std::to_string(i) + ".jpg") << i;
    }
}

TEST_F(ClientLoopbackTest, RequestsUnderTheFixedProxyTriggerGoThroughTheProxy) {
    // Answers whatever it is asked with the same small body, as the test looks at the route and
    // not at the reply.
    ScriptedHttpPeer proxy([](const RecordedRequest&) { return ScriptedReply::withLength(200, "<proxied/>"); });
    Config& config = Config::getInstance();
    // With the server's own address as the trigger, requests to that server fall under the proxy
    // rule.
    config.setStrFixedProxyTrigger(config.strOseServer());
    config.setStrFixedProxyHost("127.0.0.1");
    config.setStrFixedProxyDomain("localhost");
    config.setFixedProxyPort(proxy.port());
    const std::string number = cloud->account().mobileNumber();

    post(Dict::make({{"MSISDN", number}, {"ownerMSISDN", number}}), 6000);
    // Config is shared with the tests that follow. Without this they would be sent to a proxy that
    // is gone once this test returns.
    config.setStrFixedProxyTrigger(std::nullopt);
    config.setFixedProxyPort(Config::kFixedProxyPort);

    auto proxied = proxy.recorder().requests();
    ASSERT_EQ(proxied.size(), 1u);
    // A client sends the full address to a proxy in the request line, where the server itself
    // would see just the path.
    EXPECT_EQ(proxied[0].path, *config.strOseServer() + "/devapp/IUser");
    // The real service must have seen nothing, so the request was not sent both ways.
    EXPECT_TRUE(requestsTo("/salvoriaApp/devapp/IUser").empty());
}

// A folder page is read as it arrives, not kept in memory: one larger than a
// reply kept in memory may be (here by comments, so that little is built of
// it) is listed all the same.
TEST_F(ClientLoopbackTest, AFolderPageLargerThanAReplyKeptInMemoryIsListed) {
    // Each comment is 4 + 1020 + 3 = 1027 bytes, and the loop adds them until the padding alone is
    // over the limit.
    const std::string comment = "<!--" + std::string(1020, ' ') + "-->";
    std::string padding;
    while (padding.size() <= velora::transport::TxResponseOptions::kDefaultMaxDataLength) padding += comment;
    // The padding stands before the entries, so they are found only by a reader that gets past the
    // limit and goes on.
    const std::string page = "<result resultCode=\"0\">" + padding +
                             "<getDiskResult><nodeCount>2</nodeCount><contentList><contentInfo><contentID>c1"
                             "</contentID></contentInfo><contentInfo><contentID>c2</contentID></contentInfo>"
                             "</contentList></getDiskResult></result>";
    // The reply is captured by reference, so the page has to be declared before the proxy that
    // serves it.
    ScriptedHttpPeer proxy([&](const RecordedRequest&) { return ScriptedReply::withLength(200, page); });
    Config& config = Config::getInstance();
    config.setStrFixedProxyTrigger(config.strOseServer());
    config.setStrFixedProxyHost("127.0.0.1");
    config.setStrFixedProxyDomain("localhost");
    config.setFixedProxyPort(proxy.port());
    auto handler = std::make_shared<ReplyCollector>();
    client.registerResponseHandler(handler, 2001);

    EXPECT_EQ(client.postRequest(Dict::make({{"catalogID", "big"}, {"startNumber", 1}, {"endNumber", 2}}), 2001), 0);
    // Megabytes on a loaded machine under the sanitizers.
    const bool answered = RunLoop::main().runUntil([&] { return !handler->replies.empty(); }, std::chrono::minutes(3));
    // The handler and the proxy settings are undone before the assertion below, which would
    // otherwise skip this on a timeout.
    client.unregisterResponseHander(handler, 2001);
    config.setStrFixedProxyTrigger(std::nullopt);
    config.setFixedProxyPort(Config::kFixedProxyPort);

    ASSERT_TRUE(answered);
    EXPECT_EQ(handler->replies[0].status, 0);
    const ArrayRef files = handler->replies[0].dict->get("contentList").array();
    ASSERT_TRUE(files);
    EXPECT_EQ(files->size(), 2u);
}

TEST_F(ClientLoopbackTest, AServerFailureCodeIsTheStatus) {
    auto handler = std::make_shared<ReplyCollector>();
    client.registerResponseHandler(handler, 6000);
    // Posting succeeds even for a number that the server does not know: the refusal is the
    // server's to make and arrives with the reply.
    EXPECT_EQ(client.postRequest(Dict::make({{"MSISDN", "10000000000"}}), 6000), 0);
    ASSERT_TRUE(pumpUntil([&] { return !handler->replies.empty(); }));
    client.unregisterResponseHander(handler, 6000);
    // The handler gets the server's own code and not a general -1, and the dictionary still
    // carries the text that explains it.
    EXPECT_EQ(handler->replies[0].status, 9100);
    EXPECT_EQ(handler->replies[0].dict->get("desc").string(), "no such user");
}

TEST_F(ClientLoopbackTest, FileUploadedInThreeChunksArrivesWhole) {
    constexpr std::int64_t kSize = 1'200'000;
    const Bytes contents = patterned(kSize);
    const std::string path = folder / "video.mp4";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, contents));
    CloudStore& store = cloud->store();
    auto created = store.createUploadTask(store.topCatalogID(), std::nullopt, {{"video.mp4", kSize, "", "", {}}});
    const std::string taskID = created.value.taskID;
    // Positions follow the client's own convention: the first chunk begins at 0, while a later one
    // begins one past the end of the chunk before. The bytes still join without a gap, as 524289
    // stands for the byte at offset 524288.
    const std::pair<std::int64_t, std::int64_t> chunks[] = {{0, 524288}, {524289, 1048576}, {1048577, kSize}};

    auto uploader = std::make_shared<TransferCollector>();
    std::size_t next = 0;
    // Sends one chunk and moves on to the next index. The handler is registered anew each time
    // because the completion below takes it off again.
    auto postNext = [&] {
        client.registerFileUpLoadHandler(uploader, taskID);
        client.postFileUpLoadRequest(Dict::make({{"upTaskID", taskID}, {"filePath", path}, {"upUrl", cloud->uploadUrl()},
                                                 {"contentName", "video.mp4"}, {"beginPos", chunks[next].first},
                                                 {"endPos", chunks[next].second}}));
        ++next;
    };
    // Each completion starts the following chunk, so there are never two under way. After the
    // third, next equals 3 and nothing more is posted.
    uploader->onCompletion = [&](int) {
        client.unregisterFileHander(uploader, taskID);
        if (next < std::size(chunks)) postNext();
    };
    postNext();
    ASSERT_TRUE(pumpUntil([&] { return uploader->completions.size() == std::size(chunks); }));

    EXPECT_EQ(uploader->completions, std::vector<int>(3, 0));
    auto task = store.uploadTask(taskID);
    // A gap or overlap between chunks could still end in status 0 on the client, so the service's
    // own count of refused chunks is checked too.
    EXPECT_EQ(task->rejectedChunks, 0);
    EXPECT_EQ(task->files[0].receivedBytes, kSize);
    EXPECT_EQ(*store.content(created.value.files[0].contentID)->bytes, contents);
    auto requests = requestsTo(CloudService::kUploadPath);
    ASSERT_EQ(requests.size(), 3u);
    // The third chunk, 1048577 to 1200000, is sent as offsets 1048576 to 1199999, which makes
    // 1200000 - 1048576 = 151424 bytes.
    EXPECT_EQ(requests[2].header("Range"), "bytes=1048576-1199999");
    EXPECT_EQ(requests[2].header("Content-Length"), "151424");
}

// The chunk that follows is read ahead while one is sent; a file changed in
// between must not go out as it was.
TEST_F(ClientLoopbackTest, AChunkOfAFileChangedSinceTheChunkBeforeCarriesTheNewBytes) {
    // Gives two chunks: 524288 bytes and the remaining 175712.
    constexpr std::int64_t kSize = 700'000;
    Bytes contents = patterned(kSize);
    const std::string path = folder / "notes.bin";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, contents));
    CloudStore& store = cloud->store();
    auto created = store.createUploadTask(store.topCatalogID(), std::nullopt, {{"notes.bin", kSize, "", "", {}}});
    const std::string taskID = created.value.taskID;
    auto uploader = std::make_shared<TransferCollector>();
    auto post = [&](std::int64_t begin, std::int64_t end) {
        client.registerFileUpLoadHandler(uploader, taskID);
        client.postFileUpLoadRequest(Dict::make({{"upTaskID", taskID}, {"filePath", path}, {"upUrl", cloud->uploadUrl()},
                                                 {"contentName", "notes.bin"}, {"beginPos", begin}, {"endPos", end}}));
    };
    uploader->onCompletion = [&](int) {
        client.unregisterFileHander(uploader, taskID);
        // The same callback runs after the second chunk as well. Returning here keeps it from
        // changing the file and posting again without end.
        if (uploader->completions.size() > 1) return;
        // In place, with a modification time of its own whatever the clock's granularity.
        std::fill(contents.begin() + 600'000, contents.begin() + 600'010, 'Z');
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        // Writes over existing bytes without changing the length, so the size gives no hint that
        // the file is different.
        ASSERT_EQ(::pwrite(fd, contents.data() + 600'000, 10, 600'000), 10);
        const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
        // Posted from within the completion of the first chunk, when the bytes read ahead for this
        // range may already be waiting.
        post(524289, kSize);
    };
    post(0, 524288);
    ASSERT_TRUE(pumpUntil([&] { return uploader->completions.size() == 2; }));

    EXPECT_EQ(uploader->completions, std::vector<int>(2, 0));
    // Had the old bytes been sent, the upload would still succeed with status 0. Only this
    // comparison would show it, at offset 600000.
    EXPECT_EQ(*store.content(created.value.files[0].contentID)->bytes, contents);
}

TEST_F(ClientLoopbackTest, DownloadPausedHalfwayResumesToAnIdenticalFile) {
    constexpr std::size_t kSize = 1'000'000;
    const Bytes contents = patterned(kSize);
    const std::string fileID = cloud->store().addContent(cloud->store().topCatalogID(), "f42", contents).value.contentID;
    // The service stops at 500000 bytes, so the download cannot finish before the pause, however
    // fast the machine is.
    cloud->holdDownloadsAfter(kSize / 2);
    const std::string savePath = folder / "saved.bin";
    const std::string temporaryPath = savePath + "_temp";
    auto download = Dict::make({{"fileID", fileID}, {"savePath", savePath}, {"downUrl", cloud->downloadUrl(fileID)}});
    auto downloader = std::make_shared<TransferCollector>();
    FileManager& files = FileManager::defaultManager();

    client.postFileDownRequestWithHandler(download, downloader);
    // Waits for 250000 bytes on disk, half of what the service lets through, so the wait can end
    // even if the last bytes received are not written yet.
    ASSERT_TRUE(pumpUntil([&] { return files.fileSize(temporaryPath).value_or(0) >= kSize / 4; }));
    client.pauseDownLoad(fileID);
    ASSERT_TRUE(pumpUntil([&] { return downloader->completions.size() == 1; }));
    // A pause is reported as a completion with -1. The handler stays registered through it, which
    // is why the second post can do without naming one.
    EXPECT_EQ(downloader->completions[0], -1);
    // Measured after the completion, when the file has stopped growing. The resumed request has to
    // start from exactly this size.
    const auto kept = files.fileSize(temporaryPath).value_or(0);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, kSize);

    // Has to come before the second request, which the service would otherwise hold back as well.
    cloud->releaseDownloads();
    client.postFileDownRequest(download);
    ASSERT_TRUE(pumpUntil([&] { return downloader->completions.size() == 2; }));
    client.unregisterFileHander(downloader, fileID);

    EXPECT_EQ(downloader->completions[1], 0);
    EXPECT_EQ(files.contentsAtPath(savePath), contents);
    // The bytes are gathered under the temporary name, and nothing may be left there once the file
    // is complete.
    EXPECT_FALSE(files.fileExists(temporaryPath));
    auto requests = requestsTo(CloudService::kDownloadPrefix);
    ASSERT_EQ(requests.size(), 2u);
    // The range is open at the end: the offset of the first missing byte equals the number of
    // bytes kept.
    EXPECT_EQ(requests[1].header("Range"), "bytes=" + std::to_string(kept) + "-");
}

// The chunk is read off the caller's thread; a pause that follows its post
// at once must still find and cancel it.
TEST_F(ClientLoopbackTest, AChunkPausedRightAfterItsPostIsCancelled) {
    constexpr std::int64_t kSize = 4'000'000;
    const std::string path = folder / "paused.bin";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, patterned(kSize)));
    CloudStore& store = cloud->store();
    const std::string taskID =
        store.createUploadTask(store.topCatalogID(), std::nullopt, {{"paused.bin", kSize, "", "", {}}}).value.taskID;
    auto uploader = std::make_shared<TransferCollector>();
    client.registerFileUpLoadHandler(uploader, taskID);
    // The whole file goes as one chunk of 4000000 bytes, so there is a lot to read and send when
    // the pause comes.
    client.postFileUpLoadRequest(Dict::make({{"upTaskID", taskID}, {"filePath", path}, {"upUrl", cloud->uploadUrl()},
                                             {"contentName", "paused.bin"}, {"beginPos", 0}, {"endPos", kSize}}));
    // The main loop is not pumped between the post and this call, so the pause cannot rely on
    // anything that loop would have to do first.
    client.pauseUpLoad(taskID);
    ASSERT_TRUE(pumpUntil([&] { return !uploader->completions.empty(); }));
    client.unregisterFileHander(uploader, taskID);
    // The handler must hear of the cancelled chunk, with -1. A pause that found nothing to cancel
    // would let the chunk finish with 0.
    EXPECT_EQ(uploader->completions, std::vector<int>{-1});
}

TEST_F(ClientLoopbackTest, TransferProgressReachesTheFirstRegisteredHandler) {
    constexpr std::size_t kSize = 3'000'000;
    CloudStore& store = cloud->store();
    const std::string fileID = store.addContent(store.topCatalogID(), "f7", patterned(kSize)).value.contentID;
    auto download = Dict::make({{"fileID", fileID}, {"savePath", folder / "f7.bin"}, {"downUrl", cloud->downloadUrl(fileID)}});
    auto first = std::make_shared<ProgressCollector>();
    auto second = std::make_shared<ProgressCollector>();
    // This call registers the first handler along with the post, so the second one, added on the
    // next line, stands behind it for the same file.
    client.postFileDownRequestWithHandler(download, first);
    client.registerFileDownHandler(second, fileID);
    ASSERT_TRUE(pumpUntil([&] { return first->completions.size() == 1; }));
    // Both are taken off, as each was registered under the file ID in its own right.
    client.unregisterFileHander(first, fileID);
    client.unregisterFileHander(second, fileID);
    EXPECT_EQ(first->completions[0], 0);
    expectGrowingFractionsEndingAtOne(first->fractions());
    // Progress goes to the first handler alone and is not shared out among those registered.
    EXPECT_TRUE(second->fractions().empty());

    // The upload half repeats the check with a file of 5000 bytes sent as one chunk, where even a
    // short transfer has to end on a fraction of one.
    const std::string taskID =
        store.createUploadTask(store.topCatalogID(), std::nullopt, {{"a.bin", 5000, "", "", {}}}).value.taskID;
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
    auto handler = std::make_shared<ReplyCollector>();
    client.registerResponseHandler(handler, 4002);

    EXPECT_EQ(client.postRequest(Dict::make({{"account", cloud->account().mobileNumber()}, {"msgID", "seed-mms-1"}}),
                                 4002),
              0);
    ASSERT_TRUE(pumpUntil([&] { return !handler->replies.empty(); }));
    client.unregisterResponseHander(handler, 4002);

    EXPECT_EQ(handler->replies[0].status, 0);
    auto parts = handler->replies[0].dict->get("MsgAttachmentData").array();
    // Stops on a missing list before its size is asked for.
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->size(), 4u);
    // One request brought all four parts, so the attachments come out of the same reply and are
    // not fetched separately.
    EXPECT_EQ(requestsTo("/salvoriaApp/extIntf/IMessage").size(), 1u);
}

}  // namespace
