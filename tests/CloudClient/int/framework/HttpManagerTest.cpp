/*
 * Runs the HTTP manager against scripted servers on this machine and checks what it hands to its
 * receivers. The fixture puts a recording receiver in the dispatcher's place; a test then posts a
 * request, turns the main run loop until the reply or transfer end has been recorded, and
 * compares. Statuses arrive as 0 for success, -1 for failure, or a code of its own for an overlong
 * reply. The manager, the configuration and the notification centre are shared by the process, so
 * what a test changes there is put back.
 */
#include "CloudClient/int/framework/HttpManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/ICloudManager.h"
#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "CloudClient/int/framework/TransferFields.h"
#include "CloudClient/int/framework/ZNotification.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextEncoding.h"
#include "support/transport/RecordingApplication.h"
#include "support/system/TempDirectory.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxResponseOptions.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

// Upper limit for the run loop waits below, except the one for the overlong reply, which needs
// longer.
constexpr auto kPatience = std::chrono::seconds(10);

// Stands in for the dispatcher: records what the manager hands on.
class RecordingReceiver : public HttpProtocol, public HttpTransferProtocol {
public:
    struct Reply {
        OptionalText text;
        int type;
        int status;
    };
    // Holds an entry for both kinds of reply, in order of arrival, so a test can wait on its size
    // alone.
    std::vector<Reply> replies;
    // Shares ownership of the spooled replies; while an entry stays here, its file stays on disk.
    std::vector<std::shared_ptr<SpooledReply>> spooledReplies;
    std::vector<std::pair<std::string, int>> transfers;

    void httpMangagerResponse(OptionalText response, int type, int status) override {
        replies.push_back({std::move(response), type, status});
    }
    void httpMangagerSpooledResponse(std::shared_ptr<SpooledReply> response, int type, int status) override {
        spooledReplies.push_back(std::move(response));
        // Recorded a second time without text, so that type and status can be checked together
        // with those of plain replies.
        replies.push_back({std::nullopt, type, status});
    }
    void httpFileProgress(const std::string&, float) override {}
    void httpFileReponse(const std::string& transferID, int status) override { transfers.emplace_back(transferID, status); }
};

class HttpManagerTest : public ::testing::Test {
protected:
    // Made first: on creation it makes itself the receiver.
    ICloudManager& dispatcher = ICloudManager::getInstance();
    HttpManager& manager = HttpManager::getInstance();
    std::shared_ptr<RecordingReceiver> receiver = std::make_shared<RecordingReceiver>();

    // One object takes both roles, replies and transfers, so a test sees everything the manager
    // reports in one place.
    void SetUp() override { manager.setReceivers(receiver, receiver); }
    // The manager outlives the fixture, so the dispatcher gets both roles back; otherwise later
    // tests in the process would find this recorder still in place.
    void TearDown() override { manager.setReceivers(dispatcher.shared_from_this(), dispatcher.shared_from_this()); }

    // Sets only the address and the type. The type comes back with the reply, which is how a test
    // tells apart replies that are under way together.
    std::shared_ptr<HttpParam> get(const std::string& url, int type) {
        auto param = std::make_shared<HttpParam>();
        param->setStrUrl(url);
        param->setType(type);
        return param;
    }
};

TEST_F(HttpManagerTest, RepliesAndTransferEndsGoToTheReceiversItWasGiven) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(200, "<reply/>"); });
    manager.postHttpRequest(get(peer.baseUrl() + "/plain", 6000));
    TempDirectory folder;
    manager.addHttpDownFileRequest(Dict::make({{TransferFields::kFileID, "f7"},
                                               {TransferFields::kSavePath, folder / "saved"},
                                               {TransferFields::kDownUrl, peer.baseUrl() + "/file"}}));
    // The reply and the download run at the same time and may end in either order, so the wait is
    // for both.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return receiver->replies.size() == 1 && receiver->transfers.size() == 1; }, kPatience));
    EXPECT_EQ(receiver->replies[0].text, "<reply/>");
    EXPECT_EQ(receiver->replies[0].type, 6000);
    EXPECT_EQ(receiver->replies[0].status, 0);
    EXPECT_EQ(receiver->transfers[0], (std::pair<std::string, int>{"f7", 0}));
}

// A spooled reply comes as the file the transport wrote, in the charset the
// reply named, and the file goes with the reply; one that is not spooled and
// grows past what is kept in memory says it is too large, not that it failed.
TEST_F(HttpManagerTest, ASpooledReplyComesAsItsFileAndAnOverlongReplySaysItIsTooLarge) {
    // The two bytes in the middle are not valid UTF-8, so a conversion on the way to the file
    // would show up in the comparison below.
    const std::string body = "<reply>\xB0\xA1</reply>";
    // One byte over the limit, the smallest reply that must be turned away.
    const std::string overlong(velora::transport::TxResponseOptions::kDefaultMaxDataLength + 1, 'x');
    ScriptedHttpPeer peer([&](const RecordedRequest& request) {
        if (request.path == "/overlong") return ScriptedReply::withLength(200, overlong);
        return ScriptedReply::withLength(200, body, {{"Content-Type", "text/xml; charset=GBK"}});
    });
    auto spooled = get(peer.baseUrl() + "/spooled", 2001);
    spooled->setSpoolsReply(true);
    manager.postHttpRequest(spooled);
    manager.postHttpRequest(get(peer.baseUrl() + "/overlong", 6000));
    // Megabytes on a loaded machine under the sanitizers.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return receiver->replies.size() == 2; }, std::chrono::minutes(3)));
    // Both replies are in the list of replies, but only the one that asked for spooling may come
    // as a file.
    ASSERT_EQ(receiver->spooledReplies.size(), 1u);
    std::shared_ptr<SpooledReply> reply = receiver->spooledReplies[0];
    std::ifstream file(reply->path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), body);
    // Compares the encodings the names stand for, not the names, so a different spelling of the
    // same charset still passes.
    EXPECT_TRUE(TextEncoding::stringEncodingOfCharset(reply->charset()) == TextEncoding::stringEncodingOfCharset("GBK"))
        << reply->charset();
    // The arrival order is left open, so the type decides which status is expected: 0 for 2001,
    // too large for 6000.
    for (const auto& arrived : receiver->replies) {
        EXPECT_EQ(arrived.status, arrived.type == 2001 ? 0 : ICloudProtocolUI::kReplyTooLarge) << arrived.type;
    }
    // The path is copied first because the reply is about to go. Two owners are left here, the
    // local pointer and the recorder's list, and both must let go before the file can disappear;
    // the check also fails if the manager still holds one.
    const std::string path = reply->path();
    reply.reset();
    receiver->spooledReplies.clear();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A chunk the server refused has not arrived, whatever the reply's body says.
TEST_F(HttpManagerTest, AnUploadChunkEndsInFailureWhenTheServerRefusesIt) {
    // HTTP status on the left, reported state on the right. The body is the same in every round,
    // so only the status can make the difference: 206 counts as success like 200, while 400, 416
    // and 500 end in -1.
    const std::pair<int, int> cases[] = {{200, 0}, {206, 0}, {400, -1}, {416, -1}, {500, -1}};
    for (const auto& [httpStatus, state] : cases) {
        SCOPED_TRACE(httpStatus);
        // Copied because a structured binding cannot portably be captured by a lambda.
        const int status = httpStatus;
        ScriptedHttpPeer peer([status](const RecordedRequest&) { return ScriptedReply::withLength(status, "<result/>"); });
        // The receiver serves all rounds; without this the wait would end at once on the previous
        // round's entry and check that one instead.
        receiver->transfers.clear();
        manager.addHttpUpLoadFileRequest(
            Dict::make({{TransferFields::kUpTaskID, "t1"},
                        {TransferFields::kUpUrl, peer.baseUrl() + "/chunk"},
                        {TransferFields::kUpData, Bytes{1, 2, 3}}}),
            Dict::make());
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !receiver->transfers.empty(); }, kPatience));
        EXPECT_EQ(receiver->transfers[0], (std::pair<std::string, int>{"t1", state}));
    }
}

// The boundary of a message detail reply and the cookies of a portal sign-in
// reply are found however the server spells the header name.
TEST_F(HttpManagerTest, ReplyHeaderNamesAreReadWithoutRegardToCase) {
    // One reply header and what it must cause: a reply to a request of this type publishes the
    // value under the notification's name. That name is also the key of the value in the user
    // info.
    struct Case {
        int type;
        const char* header;
        const char* value;
        const char* notification;
        const char* published;
    };
    // Boundaries are published without their quotes, cookies exactly as sent. The last row shows
    // that a keep-active reply publishes its cookie just as a sign-in reply does.
    const Case cases[] = {
        {HttpManager::kMessageDetailType, "Content-Type", "multipart/related; boundary=\"b1\"",
         HttpManager::kBoundaryNotification, "b1"},
        {HttpManager::kMessageDetailType, "content-type", "multipart/related; boundary=\"b2\"",
         HttpManager::kBoundaryNotification, "b2"},
        {HttpManager::kMessageDetailType, "CONTENT-TYPE", "multipart/related; boundary=\"b3\"",
         HttpManager::kBoundaryNotification, "b3"},
        {HttpManager::kLoginTolvanType, "Set-Cookie", "c=1", HttpManager::kCookieNotification, "c=1"},
        {HttpManager::kLoginTolvanType, "set-cookie", "c=2", HttpManager::kCookieNotification, "c=2"},
        {HttpManager::kKeepActiveType, "SET-COOKIE", "c=3", HttpManager::kCookieNotification, "c=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        ScriptedHttpPeer peer([&](const RecordedRequest&) {
            return ScriptedReply::withLength(200, "<reply/>", {{c.header, c.value}});
        });
        std::vector<std::string> published;
        // Only its address matters: it identifies the observer when registering and removing.
        const int observer = 0;
        ZNotification::sharedInstance().registerObserver(
            &observer, [&](const Notification& n) { published.push_back(n.userInfo->get(c.notification).stringValue()); },
            c.notification);
        receiver->replies.clear();
        manager.postHttpRequest(get(peer.baseUrl() + "/reply", c.type));
        // An expectation, not an assertion: an assertion would leave the test here with the
        // observer still registered, and its callback refers to variables of this round.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return !receiver->replies.empty(); }, kPatience));
        ZNotification::sharedInstance().removeObserver(&observer, c.notification);
        // Exactly one notification, and it must have come by the time the reply was recorded, as
        // the observer is removed right after that.
        EXPECT_EQ(published, std::vector<std::string>{c.published});
    }
}

// A server that starts a reply and never ends it is not waiting with nothing
// to say: the idle time-out alone would wait for it forever.
TEST_F(HttpManagerTest, AServiceReplyThatNeverEndsFailsAtTheConfiguredTimeLimit) {
    RecordingApplication application;
    // From here on time moves only when the test advances it, so thirty seconds pass without
    // waiting for them.
    auto clock = ManualClock::install();
    Config::getInstance().setReplyTimeLimitSeconds(30);
    // Undoes both process-wide changes in a destructor, so they are undone even when an assertion
    // leaves the test early. Being declared after the clock, it is destroyed before it, so the
    // clock is taken out of use while it still exists.
    struct Restore {
        ~Restore() {
            Config::getInstance().setReplyTimeLimitSeconds(Config::kReplyTimeLimitSeconds);
            Clock::install(nullptr);
        }
    } restore;
    // Announces five bytes, sends one and then holds the connection open, so the reply has begun
    // but cannot complete.
    ScriptedHttpPeer peer([](const RecordedRequest&) {
        return ScriptedReply().send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nx").stall();
    });
    auto param = get(peer.baseUrl() + "/endless", 6000);
    // Far beyond the 31 seconds advanced below, so the request's own time-out cannot be what ends
    // it; only the 30 second limit can.
    param->setTimeout(600);
    manager.postHttpRequest(param);
    // The request must have reached the server before the clock jumps, so that the time passes
    // during the exchange and not before it.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return peer.recorder().count() == 1; }, kPatience));
    clock->advanceSeconds(31);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return !receiver->replies.empty(); }, kPatience));
    ASSERT_EQ(receiver->replies.size(), 1u);
    EXPECT_EQ(receiver->replies[0].status, -1);
    // The activity indicator's check comes due on this clock, not on a later test's.
    EXPECT_TRUE(RunLoop::main().runUntil(
        [&] {
            // Moves the clock a quarter of a second at every check of the condition, because a
            // timer on this clock would not come due by waiting.
            clock->advanceSeconds(0.25);
            return !application.isNetworkActivityIndicatorVisible();
        },
        kPatience));
}

// What cancelling everything leaves must not stand in for a later transfer
// of the same id; nor is its end ever reported.
TEST_F(HttpManagerTest, AfterCancellingEverythingALaterTransferOfTheSameIdCanBeStopped) {
    // The reply stalls after one of five bytes, so neither download can finish by itself and any
    // end reported comes from the calls below.
    ScriptedHttpPeer peer([](const RecordedRequest&) {
        return ScriptedReply().send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nx").stall();
    });
    TempDirectory folder;
    const auto download = [&] {
        manager.addHttpDownFileRequest(Dict::make({{TransferFields::kFileID, "f7"},
                                                   {TransferFields::kSavePath, folder / "saved"},
                                                   {TransferFields::kDownUrl, peer.baseUrl() + "/file"}}));
    };
    download();
    // Cancelling is only meaningful once the first transfer is really running, hence the wait for
    // its request to arrive.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return peer.recorder().count() == 1; }, kPatience));
    manager.cancleAllRequest();
    download();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return peer.recorder().count() == 2; }, kPatience));
    // Must act on the second transfer although the first had the same id. If the cancelled one
    // still stood in for it, the second would go on stalling and the wait below would run out.
    manager.stopFileDownOrUp("f7");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !receiver->transfers.empty(); }, kPatience));
    // A single entry: the stopped transfer ends in -1, and the cancelled one has added nothing.
    EXPECT_EQ(receiver->transfers, (std::vector<std::pair<std::string, int>>{{"f7", -1}}));
}

TEST(HttpManagerBoundaryTest, BoundaryOfAMultipartRelatedContentType) {
    // A boundary is found only in a multipart/related type and only between two quotes: without
    // quotes, without the closing one, or in a text/xml type there is none. The second row has
    // quoted parameters before and after it, which must not be taken for the boundary or run into
    // it.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"multipart/related; boundary=\"abc\"", "abc"},
        {"multipart/related; type=\"text/xml\"; boundary=\"----=_Part_1\"; start=\"<x>\"", "----=_Part_1"},
        {"multipart/related; boundary=abc", std::nullopt},
        {"multipart/related; boundary=\"abc", std::nullopt},
        {"text/xml; boundary=\"abc\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [contentType, boundary] : cases) {
        EXPECT_EQ(HttpManager::boundaryOf(contentType), boundary) << contentType;
    }
}

}  // namespace
