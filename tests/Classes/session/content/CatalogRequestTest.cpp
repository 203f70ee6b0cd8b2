/*
 * Sends catalog and feedback requests through CatalogRequest to the loopback cloud and checks what
 * comes back to a recording delegate. A request is registered under a numeric type; its reply
 * passes through handleResponse with a type and a status and can reach the delegate as a list, or
 * as a tree when the whole catalog was asked for. Tests pump the run loop until the delegate has
 * heard enough, or call handleResponse directly to try a chosen reply. A busy or timed-out status
 * takes another path, with an alert for the user.
 */
#include "Classes/session/content/CatalogRequest.h"

#include <gtest/gtest.h>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/content/CloudCatalog.h"
#include "Classes/session/Common.h"
#include "Classes/session/content/ContentModel.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/transport/QuietNetwork.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/AccountServices.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// Passed to handleResponse as the status of a busy service.
constexpr int kBusy = 200000503;

// Keeps the answers in the order they arrive. Trees go to a list of their own because
// getWholeCatalog answers through setCloudCatalog, so waiting on calls would miss them.
class RecordingCatalogDelegate : public CatalogDelegate {
public:
    struct Call {
        ArrayRef values;
        int type;
    };
    std::vector<Call> calls;
    std::vector<CloudCatalog::Ref> trees;
    void setCatalogValue(const ArrayRef& values, int type) override { calls.push_back({values, type}); }
    void setCloudCatalog(const CloudCatalog::Ref& root) override { trees.push_back(root); }
};

class CatalogRequestTest : public ClientLoopbackFixture {
protected:
    std::shared_ptr<RecordingCatalogDelegate> delegate = std::make_shared<RecordingCatalogDelegate>();
    std::unique_ptr<CatalogRequest> adapter = std::make_unique<CatalogRequest>();
    std::string photos;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        // Offline, a busy reply alerts nobody.
        AppContextManagement::shareAppContextManagement().setOnline(std::nullopt);
        adapter->setDelegate(delegate);
        photos = cloud->store().systemCatalogID("00019700101000000061");
    }
    // The adapter goes first, so it is gone before the loopback fixture is taken down. The online
    // value belongs to the shared session, and one test changes it.
    void TearDown() override {
        adapter.reset();
        AppContextManagement::shareAppContextManagement().setOnline(std::nullopt);
        dismissVisibleAlerts();
        ClientLoopbackFixture::TearDown();
    }

    std::string number() { return cloud->account().mobileNumber(); }
    // The count is the total since the test began, so a second answer is awaited with 2.
    bool waitForCalls(std::size_t count) { return pumpUntil([&] { return delegate->calls.size() >= count; }); }
    DictRef deletion(const std::string& contentID) {
        return Dict::make({{"account", number()}, {"opr", "2"}, {"virCatalogID", "66285634895795151661"},
                           {"catalogIDList", Array::make()}, {"contentIDList", Array::make({contentID})}});
    }
};

// The request is registered under 2009 but reported under kDeleteReportType, with the server's
// status as text. A refusal takes the same way as a success: the delegate gets the kNoSuchContent
// code instead of 0.
TEST_F(CatalogRequestTest, DeletesOnTheServerAndReportsTheStatusAsType2005) {
    const std::string picture = cloud->store().addContent(photos, "a.jpg", Bytes{'a'}).value.contentID;
    adapter->removeCatalog(deletion(picture));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(delegate->calls[0].type, CatalogRequest::kDeleteReportType);
    EXPECT_EQ(delegate->calls[0].values->get(0).string(), "0");
    EXPECT_FALSE(cloud->store().content(picture));
    EXPECT_FALSE(adapter->isRegisteredFor(2009));

    adapter->removeCatalog(deletion("no-such-content"));
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(delegate->calls[1].type, CatalogRequest::kDeleteReportType);
    EXPECT_EQ(delegate->calls[1].values->get(0).string(), std::to_string(CloudStore::kNoSuchContent));
}

TEST_F(CatalogRequestTest, FeedbackReportsItsCodeAndAnEmptyTextWithoutOne) {
    AccountServices& services = loopback->accountServices();
    Config::getInstance().setStrFeedBackUrl(server.baseUrl() + AccountServices::kFeedbackFormPath);
    services.feedback().acceptToken("feedback-token");
    adapter->testFeedBackSave(Dict::make({{"RequestFeedBackContent", "闪退"}, {"RequestFeedBackToken", "feedback-token"}}));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(delegate->calls[0].type, 10002);
    EXPECT_EQ(delegate->calls[0].values->get(0).string(), "0");

    // A reply without a code still gives the delegate a list of one entry, an empty text, so entry
    // 0 can be read here as well.
    adapter->handleResponse(Dict::make(), 10002, -1);
    ASSERT_EQ(delegate->calls.size(), 2u);
    EXPECT_EQ(delegate->calls[1].values->size(), 1u);
    EXPECT_EQ(delegate->calls[1].values->get(0).string(), "");

    // A busy service ends the exchange too, after its alert.
    adapter->testFeedBackSave(Dict::make({{"RequestFeedBackContent", "闪退"}}));
    // Called straight after the request, without waiting for the service's own reply. Unlike a
    // busy deletion, busy feedback answers the delegate and gives up its registration.
    adapter->handleResponse(nullptr, 10002, kBusy);
    ASSERT_EQ(delegate->calls.size(), 3u);
    EXPECT_EQ(delegate->calls[2].values->get(0).string(), "");
    EXPECT_FALSE(adapter->isRegisteredFor(10002));
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
}

TEST_F(CatalogRequestTest, FolderOperationsGiveModelsNewFoldersAndTheTree) {
    cloud->store().addContent(photos, "照片.jpg", Bytes{'j'});
    adapter->getCatalogListInfo(Dict::make({{"catalogID", photos}, {"startNumber", 1}, {"endNumber", 10}}));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(delegate->calls[0].type, 2001);
    ASSERT_EQ(delegate->calls[0].values->size(), 1u);
    EXPECT_EQ(delegate->calls[0].values->get(0).objectAs<ContentModel>()->contentName(), "照片.jpg");

    adapter->mkdirCatalog(Dict::make({{"parentCatalogID", cloud->store().topCatalogID()}, {"newcatalogName", "旅行"},
                                      {"ownerMSISDN", number()}}));
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(delegate->calls[1].type, 2002);
    // The new folder comes as a dictionary from its name to its ID; the tree fetched below has to
    // show the same ID under that name.
    const DictRef entry = delegate->calls[1].values->get(0).dict();
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->contains("旅行"));

    adapter->getWholeCatalog(Dict::make({{"ownerMSISDN", number()}}));
    ASSERT_TRUE(pumpUntil([&] { return !delegate->trees.empty(); }));
    ASSERT_TRUE(delegate->trees[0]);
    const auto travel = CloudCatalog::catalogByName(delegate->trees[0], "旅行");
    ASSERT_TRUE(travel);
    EXPECT_EQ(travel->catalogID(), entry->get("旅行").string());
    EXPECT_EQ(CloudCatalog::catalogByName(delegate->trees[0], "手机相册")->catalogID(), photos);
    EXPECT_FALSE(CloudCatalog::catalogByName(delegate->trees[0], "none"));
}

// Nothing hears these replies, so each type stays registered after its answer.
TEST_F(CatalogRequestTest, MoveCopyAndRenameSendTheirTrialValuesAndTellNobody) {
    // Requests may already be recorded, so the wait is for three more. Their bodies are joined
    // because the order of arrival does not matter to the search.
    const std::size_t before = server.recorder().count();
    adapter->moveCatalog();
    adapter->copyCatalog();
    adapter->updataCatalog();
    ASSERT_TRUE(pumpUntil([&] { return server.recorder().count() >= before + 3; }));
    std::string bodies;
    for (const auto& recorded : server.recorder().requests()) bodies += recorded.body;
    for (const char* expected : {"<moveContentCatalog>", "<copyContentCatalog>", "<updateCatalogInfo>",
                                 "<MSISDN>13900000000</MSISDN>", "trial-content", "trial-catalog-3", "trial-target"}) {
        EXPECT_NE(bodies.find(expected), std::string::npos) << expected;
    }
    ASSERT_TRUE(QuietNetwork::settleExchanges());  // the replies in
    for (int type : {2003, 2004, 2006}) EXPECT_TRUE(adapter->isRegisteredFor(type)) << type;
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(CatalogRequestTest, BusyLeavesTheTypeRegisteredAndATimeoutAlertsWithoutTheDelegate) {
    cloud->setBusyRequest("mgtVirDirInfo");
    // A busy deletion shows the alert and keeps type 2009 registered, without a word to the
    // delegate.
    adapter->removeCatalog(deletion("x"));
    ASSERT_TRUE(pumpUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
    cloud->setBusyRequest(std::nullopt);
    EXPECT_TRUE(adapter->isRegisteredFor(2009));
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(), "网络繁忙，请您稍后再试");
    dismissVisibleAlerts();

    // "0" means offline, where a busy status alerts nobody; a missing value, as set in SetUp,
    // still lets the alert through.
    AppContextManagement::shareAppContextManagement().setOnline("0");
    adapter->handleResponse(Dict::make(), 2009, kBusy);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty()) << "offline: no alert";

    // Changes the credentials on the server's side only, so the client's next request is turned
    // down as timed out. This path releases the type and alerts even while offline.
    cloud->account().setCredentials(number(), "expired");
    adapter->removeCatalog(deletion("x"));
    ASSERT_TRUE(pumpUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
    EXPECT_FALSE(adapter->isRegisteredFor(2009));
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u) << "the time-out alert shows offline too";
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->tag(), Common::kTokenTimeoutAlertTag);
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
