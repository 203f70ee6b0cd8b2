/*
 * Drives a ContentRequest against the loopback cloud and checks what its delegate is told, which
 * alerts appear and which reply types the request stays registered for. Where a reply is expected,
 * a test sends, pumps until the delegate, an alert or a witness handler shows that the reply came,
 * and only then asserts. The application session, the cloud's stored files and the visible alerts
 * are shared state: SetUp signs the account in and fills the photo catalog, and TearDown clears
 * the session values and alerts.
 */
#include "Classes/session/content/ContentRequest.h"

#include <gtest/gtest.h>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/CloudContentKind.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

constexpr int kBusyStatus = 200000503;

// Puts list replies and link replies into one sequence, so calls.size() counts both and the index
// gives the order of arrival. Requests that end without a value go into a separate vector, which
// lets a test tell them from a value delivered with an error status.
class RecordingContentDelegate : public ContentDelegate {
public:
    // One of the two payloads is filled per call: a list reply leaves links at its default, and a
    // link reply leaves contents null. Pass only list calls to names(), which dereferences
    // contents.
    struct Call {
        ArrayRef contents;
        Value links;
        int status;
    };
    std::vector<Call> calls;
    std::vector<int> endedWithoutValue;
    void setContentValue(const ArrayRef& contents, int status) override { calls.push_back({contents, {}, status}); }
    void setOutLineValue(const Value& links, int status) override { calls.push_back({nullptr, links, status}); }
    void contentRequestEndedWithoutValue(int status) override { endedWithoutValue.push_back(status); }
};

class ContentRequestTest : public ClientLoopbackFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    std::shared_ptr<RecordingContentDelegate> delegate = std::make_shared<RecordingContentDelegate>();
    std::unique_ptr<ContentRequest> adapter = std::make_unique<ContentRequest>();
    std::string photos;

    // The photo catalog gets one picture and one text file, so a list by suffix or type has
    // something to leave out: asking for "jpg" must give one name, not two.
    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        adapter->setDelegate(delegate);
        session.setUserID(number());
        photos = cloud->store().systemCatalogID("00019700101000000061");
        cloud->store().addContent(photos, "照片.jpg", Bytes{'j'});
        cloud->store().addContent(photos, "说明.txt", Bytes{'t'});
    }
    // The adapter goes first, while the fixture's client and cloud are still up. The session
    // outlives the test, so an online flag of "0" left behind would change which alerts the next
    // test sees.
    void TearDown() override {
        adapter.reset();
        session.setUserID(std::nullopt);
        session.setOnline(std::nullopt);
        dismissVisibleAlerts();
        ClientLoopbackFixture::TearDown();
    }

    std::string number() { return cloud->account().mobileNumber(); }
    // The count is the running total since the test began, because the recorder is not emptied
    // between requests: a second request waits for 2. The result is false when pumping gave up
    // first.
    bool waitForCalls(std::size_t count) { return pumpUntil([&] { return delegate->calls.size() >= count; }); }
    // A model without a name becomes an empty string, so it shows up as a mismatch instead of
    // silently shortening the list.
    static std::vector<std::string> names(const ArrayRef& models) {
        std::vector<std::string> found;
        for (const Value& model : *models) found.push_back(model.objectAs<ContentModel>()->contentName().value_or(""));
        return found;
    }
};

TEST_F(ContentRequestTest, ListsByTypeAndBySuffixGiveModelsWithChineseNames) {
    adapter->getCloudImage(Dict::make({{"MSISDN", number()}, {"contentSuffix", "jpg"}, {"startNumber", 1},
                                       {"endNumber", 10}, {"catalogID", photos}}));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(delegate->calls[0].status, 0);
    EXPECT_EQ(names(delegate->calls[0].contents), std::vector<std::string>{"照片.jpg"});
    // A list that succeeded takes the adapter off its reply type, unlike the busy replies tested
    // further down.
    EXPECT_FALSE(adapter->isRegisteredFor(3004));

    // No catalog is given here. The content type worked out from the "txt" extension is what has
    // to single out the text file.
    adapter->getFilesContentByType(Dict::make({{"userMSISDN", number()}, {"isSumnum", "1"},
                                               {"contentType", CloudContentKind::ofExtension("txt")},
                                               {"startNumber", 1}, {"endNumber", 10}}));
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(names(delegate->calls[1].contents), std::vector<std::string>{"说明.txt"});
}

TEST_F(ContentRequestTest, ShareLinksUseTheDefaults) {
    const std::string picture = cloud->store().addContent(photos, "a.jpg", Bytes{'a'}).value.contentID;
    // Only the ids are passed, so the account number and the OutLineDesc looked for in the body
    // have to be put there by the request itself.
    adapter->getOutLine(Dict::make({{"RequestContentIdArray", Array::make({picture})}}));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(delegate->calls[0].status, 0);
    EXPECT_EQ(delegate->calls[0].links[0]["ResponseContentObjId"].stringValue(), picture);
    const auto sent = requestsTo(CloudService::kDevAppPrefix);
    ASSERT_FALSE(sent.empty());
    const std::string body = sent.back().body;
    for (const std::string& expected : {number(), std::string("OutLineDesc")}) {
        EXPECT_NE(body.find(expected), std::string::npos) << expected << " in " << body;
    }
}

TEST_F(ContentRequestTest, AShareLinkWithoutIdsIsNotSentAndSaysSoEvenOffline) {
    session.setOnline("0");
    // Requests under this prefix may already have been recorded, so the test compares counts
    // before and after instead of expecting none.
    const std::size_t before = requestsTo(CloudService::kDevAppPrefix).size();
    adapter->getOutLine(Dict::make({{"MSISDN", number()}}));
    // The alerts are read without pumping because the refusal is made inside the call itself. Its
    // text is about the missing ids although the session is offline, so the id check has the first
    // word.
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "请求失败");
    EXPECT_EQ(alerts[0]->message(), "请求文件ID不能为空");
    EXPECT_EQ(requestsTo(CloudService::kDevAppPrefix).size(), before);
    EXPECT_FALSE(adapter->isRegisteredFor(3005));
}

TEST_F(ContentRequestTest, AnExpiredTokenShowsTheTimeoutAlertAndGivesNoList) {
    cloud->account().setCredentials(number(), "expired");
    adapter->getCloudImage(Dict::make({{"MSISDN", number()}, {"contentSuffix", "jpg"}, {"startNumber", 1},
                                       {"endNumber", 10}, {"catalogID", photos}}));
    // Waits for the alert and not for calls, since calls stays empty here and waiting for it would
    // run until pumping gives up.
    ASSERT_TRUE(pumpUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->tag(), Common::kTokenTimeoutAlertTag);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(delegate->endedWithoutValue, std::vector<int>{1042});
    EXPECT_FALSE(adapter->isRegisteredFor(3004));
}

TEST_F(ContentRequestTest, BusyRepliesLeaveTheListTypesRegistered) {
    struct Case {
        int type;
        const char* root;
        std::optional<std::string> online;
        bool stillRegistered;
        std::size_t alerts;
        std::size_t delegateCalls;
        std::size_t endedWithoutValue;
    };
    // The list types end without a value and stay registered, while a link request passes the busy
    // status to its delegate as a call and unregisters. The two 3004 rows differ only in the
    // online flag: with "1" the busy alert is shown, with "0" there is none, and the delegate
    // hears the same in both.
    const Case cases[] = {
        {3003, "getContentInfosByType", std::nullopt, true, 1, 0, 1},
        {3004, "getAllContentInfosBySuffix", "1", true, 1, 0, 1},
        {3004, "getAllContentInfosBySuffix", "0", true, 0, 0, 1},
        {3005, "getOutLink", std::nullopt, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Each row needs its own adapter and delegate. A list adapter is still registered after
        // its busy reply, so one kept from the second row would also hear the 3004 reply of the
        // third.
        auto request = std::make_unique<ContentRequest>();
        auto told = std::make_shared<RecordingContentDelegate>();
        request->setDelegate(told);
        session.setOnline(c.online);
        cloud->setBusyRequest(c.root);
        if (c.type == 3003) request->getFilesContentByType(Dict::make({{"contentType", 1}}));
        if (c.type == 3004) request->getCloudImage(Dict::make({{"catalogID", photos}}));
        if (c.type == 3005) request->getOutLine(Dict::make({{"RequestContentIdArray", Array::make({"x"})}}));
        // Registered after the adapter, so it hears the reply after it.
        auto witness = std::make_shared<ReplyCollector>();
        // Waiting on the witness works for each row, whichever of the delegate's vectors is
        // filled, and it gives the expected zero counts a meaning: the reply has come and the
        // adapter has already dealt with it.
        client.registerResponseHandler(witness, c.type);
        ASSERT_TRUE(pumpUntil([&] { return !witness->replies.empty(); })) << c.type;
        client.unregisterResponseHander(witness, c.type);
        EXPECT_EQ(witness->replies[0].status, kBusyStatus);
        EXPECT_EQ(request->isRegisteredFor(c.type), c.stillRegistered) << c.type;
        const auto alerts = UIAlertView::visibleAlerts();
        EXPECT_EQ(alerts.size(), c.alerts) << c.type;
        if (!alerts.empty()) {
            EXPECT_EQ(alerts[0]->message(), "网络繁忙，请您稍后再试");
        }
        EXPECT_EQ(told->calls.size(), c.delegateCalls) << c.type;
        EXPECT_EQ(told->endedWithoutValue.size(), c.endedWithoutValue) << c.type;
        // Alerts belong to the application and not to the request, so one left open would be
        // counted in the next row.
        dismissVisibleAlerts();
    }
    cloud->setBusyRequest(std::nullopt);
}

TEST_F(ContentRequestTest, ADestroyedAdapterHearsNoLateReply) {
    adapter->getCloudImage(Dict::make({{"MSISDN", number()}, {"contentSuffix", "jpg"}, {"startNumber", 1},
                                       {"endNumber", 10}, {"catalogID", photos}}));
    // The request is already on its way when the adapter goes, so its reply arrives with the
    // adapter gone. The fixture still holds the delegate, which can therefore be inspected
    // afterwards.
    adapter.reset();
    auto witness = std::make_shared<ReplyCollector>();
    client.registerResponseHandler(witness, 3004);
    // The witness proves that the reply did arrive. Without it, an empty delegate could just mean
    // that the test had not waited long enough.
    ASSERT_TRUE(pumpUntil([&] { return !witness->replies.empty(); }));
    client.unregisterResponseHander(witness, 3004);
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
