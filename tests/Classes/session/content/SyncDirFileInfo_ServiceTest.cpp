/*
 * Runs the directory listing and the sync of SyncDirFileInfo_Service against the loopback cloud
 * and reads the outcome from a recording delegate. The service takes its catalog from the session
 * and its token from the saved user settings, so the tests steer it by changing those instead of
 * passing arguments. The fixture keeps the settings in a temporary folder and clears the session
 * values afterwards.
 */
#include "Classes/session/content/SyncDirFileInfo_Service.h"

#include <gtest/gtest.h>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class RecordingSyncDelegate : public SyncDirFileInfoDelegate {
public:
    std::vector<std::string> calls;
    DictRef syncReply;
    // Success is reported with a nil value. Anything else is noted as "?", which makes the
    // comparison with "listed" fail.
    void creatsynDirHandle(const Value& nothing) override { calls.push_back(nothing.isNil() ? "listed" : "?"); }
    void creatsynDirFailHandle(int status) override { calls.push_back("failed " + std::to_string(status)); }
    void syncSucessHandle(const DictRef& reply) override {
        calls.push_back("synced");
        syncReply = reply;
    }
};

class SyncDirFileInfo_ServiceTest : public ClientLoopbackFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    std::shared_ptr<RecordingSyncDelegate> delegate = std::make_shared<RecordingSyncDelegate>();

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        // The directory is changed before the defaults are reset, here and in TearDown, so that
        // defaults used afterwards come up with the new directory already in force.
        Paths::setDataDirectory(folder.path().string());
        UserDefaults::resetStandardUserDefaults();
        session.setUserID(cloud->account().mobileNumber());
        session.setPhotoCatalogID(cloud->store().systemCatalogID("00019700101000000061"));
    }
    void TearDown() override {
        session.setUserID(std::nullopt);
        session.setPhotoCatalogID(std::nullopt);
        dismissVisibleAlerts();
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
        ClientLoopbackFixture::TearDown();
    }

    std::unique_ptr<SyncDirFileInfo_Service> service() {
        auto made = std::make_unique<SyncDirFileInfo_Service>();
        made->setDelegate_(delegate);
        return made;
    }
    bool waitForCalls(std::size_t count) { return pumpUntil([&] { return delegate->calls.size() >= count; }); }
};

TEST_F(SyncDirFileInfo_ServiceTest, TheListingEndsTheStepWhetherItSucceedsOrFails) {
    auto step = service();
    step->creatsyncDir();
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(delegate->calls[0], "listed");
    const std::string body = requestsTo(CloudService::kDevAppPrefix).back().body;
    EXPECT_NE(body.find(*session.photoCatalogID()), std::string::npos) << body;

    // The same step object is used again, so the failure also shows that the catalog is read from
    // the session at each call and not kept from construction.
    session.setPhotoCatalogID("00000000000000000000000000000000000000");
    step->creatsyncDir();
    ASSERT_TRUE(waitForCalls(2));
    // Finding the text at position 0 is a test for the prefix, which leaves the status number
    // open.
    EXPECT_EQ(delegate->calls[1].rfind("failed ", 0), 0u) << delegate->calls[1];
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty()) << "the step shows no alerts";
}

TEST_F(SyncDirFileInfo_ServiceTest, TheSyncUsesTheAccountsSavedToken) {
    EXPECT_EQ(service()->syncToken(), "0");
    // The token is saved before the next service is made, so the test says nothing about whether
    // an existing service would notice the change.
    Common::sharedManager().saveUserSyncToken("1");
    auto step = service();
    EXPECT_EQ(step->syncToken(), "1");
    step->syncDirFileInfo();
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(delegate->calls[0], "synced") << "told whatever the status";
    ASSERT_TRUE(delegate->syncReply);
    const std::string body = requestsTo(CloudService::kDevAppPrefix).back().body;
    // The angle brackets make the match a whole element text. A bare "1" would also be found
    // inside the account number or an id.
    EXPECT_NE(body.find(">1<"), std::string::npos) << body;
}

TEST_F(SyncDirFileInfo_ServiceTest, AnExpiredTokenAlertsAndTellsTheDelegateNothing) {
    cloud->account().setCredentials(cloud->account().mobileNumber(), "expired");
    auto step = service();
    step->creatsyncDir();
    // The alert is the only sign that the reply came, because the delegate is told neither of
    // success nor of failure.
    ASSERT_TRUE(pumpUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->tag(), Common::kTokenTimeoutAlertTag);
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
