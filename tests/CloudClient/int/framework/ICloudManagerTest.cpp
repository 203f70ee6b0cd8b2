/*
 * Checks how the dispatcher turns raw replies and transfer events into calls on registered
 * handlers. Replies are fed in directly, as the HTTP side would do: the text is parsed to a
 * dictionary and goes to the handlers of its type, while file events go by file or task id.
 * Ordinary replies are delivered before the call returns, but folder pages (type 2001) are parsed
 * off the main thread and hold back whatever follows, so those tests turn the run loop. The
 * manager is one shared instance, so registrations must be removed after a test.
 */
#include "CloudClient/int/framework/ICloudManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/system/TempDirectory.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// Keeps the dictionary as the handler received it, so tests can check that two handlers were given
// the same one.
struct Reply {
    DictRef dict;
    int type;
    int status;
};

class RecordingHandler : public ICloudProtocolUI {
public:
    std::vector<Reply> replies;
    // Runs after the reply is recorded and still inside the manager's delivery, which lets a test
    // change registrations in the middle of a fan-out or check what has arrived so far.
    std::function<void()> onReply;

    void handleResponse(const DictRef& dict, int type, int status) override {
        replies.push_back({dict, type, status});
        if (onReply) onReply();
    }
};

class RecordingTransfer : public ITransferProtocol {
public:
    std::vector<std::pair<std::string, int>> completions;
    std::vector<std::pair<std::string, float>> progress;
    // Like the hook of the reply handler: called during delivery, after the completion has been
    // recorded.
    std::function<void()> onCompletion;

    void fileReponse(const std::string& fileID, int status) override {
        completions.emplace_back(fileID, status);
        if (onCompletion) onCompletion();
    }
    void fileProgress(const std::string& fileID, float fraction) override { progress.emplace_back(fileID, fraction); }
};

// A complete, successful reply for type 6000; it is also fed in under other types to see how those
// are treated.
constexpr const char* kDiskReply =
    "<result resultCode=\"0\"><diskInfo><diskSize>1024</diskSize><freeDiskSize>512</freeDiskSize></diskInfo></result>";

// A folder page with no subfolders and a single file, "a.jpg", the name by which tests recognise
// that the page was parsed.
constexpr const char* kPageReply =
    "<result resultCode=\"0\"><getDiskResult><parentCatalogID>p</parentCatalogID><nodeCount>1</nodeCount>"
    "<catalogList length=\"0\"></catalogList><contentList length=\"1\"><contentInfo><contentID>c1</contentID>"
    "<contentName>a.jpg</contentName></contentInfo></contentList></getDiskResult></result>";

class ICloudManagerTest : public ::testing::Test {
protected:
    ICloudManager& manager = ICloudManager::getInstance();
    std::shared_ptr<RecordingHandler> first = std::make_shared<RecordingHandler>();
    std::shared_ptr<RecordingHandler> second = std::make_shared<RecordingHandler>();
    std::shared_ptr<RecordingTransfer> transferA = std::make_shared<RecordingTransfer>();
    std::shared_ptr<RecordingTransfer> transferB = std::make_shared<RecordingTransfer>();

    // Removes every combination of the fixture's handlers and the types and ids used here, whether
    // registered or not, so removing one that is not there must do no harm. A handler made inside
    // a test is not covered and has to be dealt with by that test.
    void TearDown() override {
        for (int type : {6000, 6001, 3000, 2001}) {
            manager.unregisterResponseHander(first, type);
            manager.unregisterResponseHander(second, type);
        }
        for (const char* id : {"f1", "t1"}) {
            manager.unregisterFileHander(id, transferA);
            manager.unregisterFileHander(id, transferB);
        }
    }
};

TEST_F(ICloudManagerTest, TypesWithoutABuiltRequestReturnFailure) {
    // The failure is the return value itself, so a caller learns of it at once and need not wait
    // for a handler to be called.
    for (int type : {8000, 4999, 6999, 6001, 4005, 999, 13000}) {
        EXPECT_EQ(IClient::sharedInstance().postRequest(Dict::make(), type), -1) << type;
    }
}

TEST_F(ICloudManagerTest, EveryHandlerOfTheTypeGetsTheSameDictionaryOnce) {
    manager.registerResponseHandler(first, 6000);
    // Registering the same handler twice for a type must count once, or it would get the reply
    // twice. The registration for 3000 further down must not add a second call either.
    manager.registerResponseHandler(first, 6000);
    manager.registerResponseHandler(second, 6000);
    manager.registerResponseHandler(second, 3000);

    manager.httpMangagerResponse(kDiskReply, 6000, 0);

    // No run loop is turned in between, so delivery has to be finished when the call returns.
    ASSERT_EQ(first->replies.size(), 1u);
    ASSERT_EQ(second->replies.size(), 1u);
    EXPECT_EQ(first->replies[0].dict, second->replies[0].dict);
    EXPECT_EQ(first->replies[0].status, 0);
    EXPECT_EQ(first->replies[0].dict->get("diskSize").string(), "1024");
}

TEST_F(ICloudManagerTest, UnregisteringOneTypeKeepsTheOther) {
    manager.registerResponseHandler(first, 6000);
    manager.registerResponseHandler(first, 6001);
    manager.unregisterResponseHander(first, 6000);
    // This handler was not registered for the type; the call must leave the other registrations
    // alone.
    manager.unregisterResponseHander(second, 6000);

    manager.httpMangagerResponse(kDiskReply, 6000, 0);
    manager.httpMangagerResponse(kDiskReply, 6001, 0);

    ASSERT_EQ(first->replies.size(), 1u);
    EXPECT_EQ(first->replies[0].type, 6001);
    // The exchange reported 0, yet the handler gets -1: success of the transfer is not enough for
    // a type whose reply yields no result. This is also a type for which no request can be posted.
    EXPECT_EQ(first->replies[0].status, -1);
}

TEST_F(ICloudManagerTest, ChangesDuringAFanOut) {
    auto late = std::make_shared<RecordingHandler>();
    // While the first handler is being served, it removes itself and the second, whose turn has
    // not come, and adds a third.
    first->onReply = [&] {
        manager.unregisterResponseHander(first, 6000);
        manager.unregisterResponseHander(second, 6000);
        manager.registerResponseHandler(late, 6000);
    };
    manager.registerResponseHandler(first, 6000);
    manager.registerResponseHandler(second, 6000);

    manager.httpMangagerResponse(kDiskReply, 6000, 0);
    EXPECT_EQ(first->replies.size(), 1u);
    // A removal takes effect at once, even in the round under way, while an addition waits for the
    // next reply. So the second gets nothing, and the late one is served only by the second reply.
    EXPECT_TRUE(second->replies.empty());
    EXPECT_TRUE(late->replies.empty());

    manager.httpMangagerResponse(kDiskReply, 6000, 0);
    EXPECT_EQ(late->replies.size(), 1u);
    // The fixture does not know this handler, so its registration is removed here.
    manager.unregisterResponseHander(late, 6000);
}

TEST_F(ICloudManagerTest, SelfUnregistrationLetsTheNextHandlerRun) {
    // Removing the entry being served must not make the loop step over the one after it.
    first->onReply = [&] { manager.unregisterResponseHander(first, 6000); };
    manager.registerResponseHandler(first, 6000);
    manager.registerResponseHandler(second, 6000);
    manager.httpMangagerResponse(kDiskReply, 6000, 0);
    EXPECT_EQ(first->replies.size(), 1u);
    EXPECT_EQ(second->replies.size(), 1u);
}

TEST_F(ICloudManagerTest, MissingReplyTextAndGoneHandlers) {
    auto gone = std::make_shared<RecordingHandler>();
    manager.registerResponseHandler(gone, 6000);
    // The handler goes without unregistering. Its leftover registration must be passed over and
    // must not keep the first handler from being served.
    gone.reset();
    manager.registerResponseHandler(first, 6000);

    manager.httpMangagerResponse(std::nullopt, 6000, -1);
    manager.httpMangagerResponse("", 6000, 0);
    manager.httpMangagerResponse(kDiskReply, 3000, 0);
    // Four replies are fed in but three are recorded, as nobody is registered for 3000. No text
    // gives -1, an empty text gives -1 although the exchange reported 0, and the too large status
    // is passed on as it is. The dictionary is empty in these cases but still there, so a handler
    // may use it without checking.
    manager.httpMangagerResponse(std::nullopt, 6000, ICloudProtocolUI::kReplyTooLarge);

    ASSERT_EQ(first->replies.size(), 3u);
    for (const auto& reply : first->replies) EXPECT_TRUE(reply.dict->empty());
    EXPECT_EQ(first->replies[0].status, -1);
    EXPECT_EQ(first->replies[1].status, -1);
    EXPECT_EQ(first->replies[2].status, ICloudProtocolUI::kReplyTooLarge) << "too large, not no reply";
}

TEST_F(ICloudManagerTest, AFolderPageIsReadOffTheMainThreadAndKeepsItsTurn) {
    manager.registerResponseHandler(first, 2001);
    manager.registerResponseHandler(second, 6000);

    manager.httpMangagerResponse(kPageReply, 2001, 0);
    manager.httpMangagerResponse(kDiskReply, 6000, 0);
    // The page is still being read, and the disk reply, which alone would have been delivered
    // already, has to wait behind it.
    EXPECT_TRUE(first->replies.empty());
    EXPECT_TRUE(second->replies.empty());
    // Checked at the moment the second reply arrives; looking only after the wait would not show
    // which of the two came first.
    second->onReply = [&] { EXPECT_EQ(first->replies.size(), 1u); };
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !second->replies.empty(); }, std::chrono::seconds(5)));

    ASSERT_EQ(first->replies.size(), 1u);
    EXPECT_EQ(first->replies[0].status, 0);
    // The index is a typed zero because a literal 0 could also be taken for a null character
    // pointer, and elements are looked up by name as well.
    EXPECT_EQ(first->replies[0].dict->get("contentList")[std::size_t{0}]["contentName"].stringValue(), "a.jpg");
}

// A page written to a file is read from it off the main thread, in its
// turn, and the file goes; no file (the exchange gave no reply) is no reply,
// and a reply too large to read says so.
TEST_F(ICloudManagerTest, APageWrittenToAFileIsReadInItsTurnAndItsFileRemoved) {
    manager.registerResponseHandler(first, 2001);
    manager.registerResponseHandler(second, 6000);
    TempDirectory folder;
    // The stream is a temporary, closed and so flushed at the end of the statement, before the
    // manager is given the path.
    std::ofstream(folder / "page", std::ios::binary) << kPageReply;

    manager.httpMangagerSpooledResponse(std::make_shared<SpooledReply>(folder / "page", "UTF-8"), 2001, 0);
    // No file exists under this name here or in the next call, so the outcome has to come from the
    // status: -1 stays -1 and too large stays too large.
    manager.httpMangagerSpooledResponse(std::make_shared<SpooledReply>(folder / "none", "UTF-8"), 2001, -1);
    manager.httpMangagerSpooledResponse(std::make_shared<SpooledReply>(folder / "none", ""), 2001,
                                        ICloudProtocolUI::kReplyTooLarge);
    // An ordinary reply put last as a marker: when it arrives, all three pages before it must have
    // been delivered.
    manager.httpMangagerResponse(kDiskReply, 6000, 0);
    second->onReply = [&] { EXPECT_EQ(first->replies.size(), 3u); };
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !second->replies.empty(); }, std::chrono::seconds(5)));

    ASSERT_EQ(first->replies.size(), 3u);
    EXPECT_EQ(first->replies[0].status, 0);
    EXPECT_EQ(first->replies[0].dict->get("contentList")[std::size_t{0}]["contentName"].stringValue(), "a.jpg");
    EXPECT_EQ(first->replies[1].status, -1);
    EXPECT_EQ(first->replies[2].status, ICloudProtocolUI::kReplyTooLarge);
    // The test passed its only reference to the manager, so the file goes when the manager is done
    // with the reply.
    EXPECT_FALSE(std::filesystem::exists(folder / "page"));
}

TEST_F(ICloudManagerTest, AHandlerGoneWhileItsPageIsReadGetsNothingLate) {
    manager.registerResponseHandler(first, 2001);
    manager.registerResponseHandler(second, 6000);

    manager.httpMangagerResponse(kPageReply, 2001, 0);
    // Unregistered after the page was handed in but before its result is delivered, so handlers
    // must be looked up at delivery and not when the reply comes in.
    manager.unregisterResponseHander(first, 2001);
    manager.httpMangagerResponse(kDiskReply, 6000, 0);
    // The disk reply cannot overtake the page, so once it is here the page has had its turn and
    // the empty list below means something.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !second->replies.empty(); }, std::chrono::seconds(5)));

    EXPECT_TRUE(first->replies.empty());
}

TEST_F(ICloudManagerTest, TransferCompletionGoesToEveryMatchingRegistrationProgressToTheFirst) {
    manager.registerFileDownHandler(transferA, "f1");
    // A download and an upload registration under one id, the upload one made twice, which must
    // count once.
    manager.registerFileUpLoadHandler(transferB, "f1");
    manager.registerFileUpLoadHandler(transferB, "f1");

    manager.httpFileProgress("f1", 0.5f);
    manager.httpFileReponse("f1", 0);
    manager.httpFileReponse("other", 0);

    // Progress goes to the first registration only, while the completion reaches both handlers,
    // once each. The event for "other" matches nobody and is dropped.
    EXPECT_EQ(transferA->progress, (std::vector<std::pair<std::string, float>>{{"f1", 0.5f}}));
    EXPECT_TRUE(transferB->progress.empty());
    EXPECT_EQ(transferA->completions, (std::vector<std::pair<std::string, int>>{{"f1", 0}}));
    EXPECT_EQ(transferB->completions, (std::vector<std::pair<std::string, int>>{{"f1", 0}}));
}

// A queue that went while its transfer ran, never unregistering, leaves
// the transfer's progress to the one that took the file up after it.
TEST_F(ICloudManagerTest, AGoneHandlersRegistrationDoesNotShadowTheNextOne) {
    auto gone = std::make_shared<RecordingTransfer>();
    manager.registerFileDownHandler(gone, "f1");
    // Leaves a registration whose handler no longer exists ahead of the next one. Progress goes to
    // one handler only, so a dead entry counted as the first would swallow it.
    gone.reset();
    manager.registerFileDownHandler(transferA, "f1");
    manager.httpFileProgress("f1", 0.4f);
    EXPECT_EQ(transferA->progress, (std::vector<std::pair<std::string, float>>{{"f1", 0.4f}}));
}

TEST_F(ICloudManagerTest, UnregisteringInsideACompletionSkipsLaterRemovedRegistrations) {
    // The first handler removes the second before its turn, so the second must get nothing from
    // the completion being delivered.
    transferA->onCompletion = [&] {
        manager.unregisterFileHander("t1", transferA);
        manager.unregisterFileHander("t1", transferB);
    };
    manager.registerFileUpLoadHandler(transferA, "t1");
    manager.registerFileUpLoadHandler(transferB, "t1");
    manager.httpFileReponse("t1", -1);
    // Both registrations are gone by now; the first handler's count stays at one only if this
    // completion finds nobody.
    manager.httpFileReponse("t1", 0);
    EXPECT_EQ(transferA->completions.size(), 1u);
    EXPECT_TRUE(transferB->completions.empty());
}

TEST_F(ICloudManagerTest, ChunkOfAnUnregisteredTaskIsDropped) {
    manager.postFileUpLoadRequest(Dict::make({{"upTaskID", "nobody"}, {"filePath", "/nonexistent"}}));
    manager.postFileDownRequest(Dict::make({{"fileID", "nobody"}}));
    // One pass without waiting, so that work the two posts may have queued gets its chance to run
    // before the check.
    RunLoop::main().runOnce(RunLoop::kDefaultMode, Duration::zero());
    EXPECT_TRUE(transferA->completions.empty());
}

TEST_F(ICloudManagerTest, ChunkOfAFileThatCannotBeReadFailsAtOnce) {
    manager.registerFileUpLoadHandler(transferA, "t1");
    manager.postFileUpLoadRequest(Dict::make({{"upTaskID", "t1"}, {"filePath", "/nonexistent/file"},
                                              {"upUrl", "http://127.0.0.1:9/"}, {"beginPos", 0}, {"endPos", 10}}));
    // Awaited on the run loop, so the failure may be reported after the post has returned; the
    // uploader then hears of it as an ordinary completion with -1.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return !transferA->completions.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(transferA->completions, (std::vector<std::pair<std::string, int>>{{"t1", -1}}));
}

TEST(ICloudManagerChunkTest, ChunkBytesAndHeaders) {
    TempDirectory folder;
    const std::string path = folder / "file";
    Bytes contents(250);
    // With 250 bytes every value is used once and equals its offset, so a chunk that starts one
    // byte off cannot pass.
    for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, contents));

    struct Case {
        std::int64_t begin, end;
        std::size_t firstByte, length;
        std::string range, contentLength;
    };
    // A first chunk begins at 0; a later one begins one past the end of the chunk before, counted
    // from one. So 101 to 200 starts at offset 100, covers bytes 100-199 and is 100 long, and 201
    // to 250 gives 200-249 with 50 bytes. Together the first three rows cover the file without gap
    // or overlap.
    const Case cases[] = {
        {0, 100, 0, 100, "bytes=0-99", "100"},
        {101, 200, 100, 100, "bytes=100-199", "100"},
        {201, 250, 200, 50, "bytes=200-249", "50"},
        {0, 524288, 0, 250, "bytes=0-524287", "524288"},
    };
    for (const auto& c : cases) {
        auto bytes = ICloudManager::createUpData(path, c.begin, c.end);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, Bytes(contents.begin() + c.firstByte, contents.begin() + c.firstByte + c.length));
        auto header = ICloudManager::createUpLoadHeader("photo.jpg", path, "t9", c.begin, c.end);
        EXPECT_EQ(header->get("Range").string(), c.range);
        EXPECT_EQ(header->get("Content-Length").string(), c.contentLength);
        // The size of the whole file, the same for every chunk, unlike Content-Length, which
        // follows the chunk's positions.
        EXPECT_EQ(header->get("contentSize").string(), "250");
        EXPECT_EQ(header->get("Content-Type").string(), "name=photo.jpg");
        EXPECT_EQ(header->get("rangeType").string(), "0");
        EXPECT_EQ(header->get("UploadtaskID").string(), "t9");
        EXPECT_EQ(header->get("Authorization").string(), HttpParam::authorizationValue());
        // Seven fields are compared above; the count catches one added or lost among the rest.
        EXPECT_EQ(header->size(), 9u);
    }
    // A missing file gives no bytes at all, not an empty chunk, while its size reads as 0, so a
    // size of 0 alone does not show that a file exists.
    EXPECT_FALSE(ICloudManager::createUpData(folder / "missing", 0, 10));
    EXPECT_EQ(ICloudManager::getFileSize(folder / "missing"), 0);
}

TEST(IClientTest, TokensByDomain) {
    IClient& client = IClient::sharedInstance();
    Config::getInstance().setDictToken(Dict::make({{"cloud.velora.test", "tk"}}));
    // Three outcomes to keep apart: no domain gives no token, an unknown domain gives an empty
    // one, and a known domain gives its own.
    EXPECT_EQ(client.getTokenByDomain(std::nullopt), std::nullopt);
    EXPECT_EQ(client.getTokenByDomain("other"), "");
    EXPECT_EQ(client.getTokenByDomain("cloud.velora.test"), "tk");
    // The shared configuration outlives the test, so the tokens are taken out again.
    Config::getInstance().setDictToken(nullptr);
}

}  // namespace
