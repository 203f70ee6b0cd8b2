#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "Classes/contacts/sync/DownloadContactEngine.h"
#include "Classes/contacts/sync/SynContactEngine.h"
#include "Classes/contacts/sync/UploadContactEngine.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "support/app/ContactSyncFixture.h"
#include "support/system/ForkedChild.h"
#include "support/transport/QuietNetwork.h"

namespace velora::app {
namespace {

using Failures = std::vector<std::pair<std::int32_t, std::string>>;

std::string cloudContact(int i) {
    return "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;云;;联系人" + std::to_string(i) +
           ";;;\nTEL;CELL:138\\/139\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:a=0D=0Ab\nX-GID:Friends\nEND:VCARD\n";
}

class ContactSyncReliabilityTest : public testsupport::ContactSyncFixture {
protected:
    std::shared_ptr<ManualClock> clock;

    void TearDown() override {
        ContactSyncFixture::TearDown();
        if (!clock) return;
        testsupport::QuietNetwork::passPlannedChecks(*clock);
        Clock::install(nullptr);
    }
    // Starts the engine and waits until its step-1 request waits for its next try.
    bool startUntilWaiting(const std::shared_ptr<SyncNetworkEngine>& engine) {
        engine->setDelegate(recorder);
        engine->startWithMSession(account.token());
        return pumpUntil([&] { return engine->request() && engine->request()->isWaitingToRetry(); });
    }
    // What is due now happens, and each request it sends gets its reply.
    static void settle() { EXPECT_TRUE(testsupport::QuietNetwork::settleExchanges()); }
};

// The step-1 exchange is tried at 0, 15 and 30 s, then the user is asked;
// "确定" tries once more, "取消" ends the run with the failure.
TEST_F(ContactSyncReliabilityTest, ADroppedStepOneIsTriedThreeTimesThenTheUserIsAsked) {
    addFixtureBook();
    for (const char* answer : {"取消", "确定"}) {
        SCOPED_TRACE(answer);
        if (clock) testsupport::QuietNetwork::passPlannedChecks(*clock);
        clock = ManualClock::install();
        // The hide check of requests an earlier test ended comes on this
        // clock: passed now, it cannot hide the indicator these requests show.
        testsupport::QuietNetwork::passPlannedChecks(*clock);
        recorder = std::make_shared<testsupport::SyncEngineRecorder>();
        service->dropStepOne(testserver::ContactSyncService::Drop::BeforeApplying, 3);
        const std::size_t earlier = stepOneRequests().size();
        auto engine = std::make_shared<UploadContactEngine>();
        ASSERT_TRUE(startUntilWaiting(engine));
        EXPECT_EQ(stepOneRequests().size(), earlier + 1);
        clock->advanceSeconds(14.9);
        settle();
        EXPECT_TRUE(engine->request()->isWaitingToRetry());
        EXPECT_EQ(stepOneRequests().size(), earlier + 1);
        clock->advanceSeconds(0.1);
        ASSERT_TRUE(pumpUntil([&] { return stepOneRequests().size() == earlier + 2 && engine->request()->isWaitingToRetry(); }));
        EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
        clock->advanceSeconds(15);
        ASSERT_TRUE(pumpUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
        EXPECT_EQ(stepOneRequests().size(), earlier + 3);
        EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
        auto alert = UIAlertView::visibleAlerts().front();
        EXPECT_EQ(alert->title(), "温馨提示");
        EXPECT_EQ(alert->message(), UploadContactEngine::kTryAgainText);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
        EXPECT_FALSE(recorder->ended());
        alert->tapButtonWithTitle(answer);
        ASSERT_TRUE(pumpUntil([&] { return recorder->ended(); }));
        if (std::string(answer) == "确定") {
            EXPECT_EQ(recorder->failures(), Failures{});
            EXPECT_EQ(stepOneRequests().size(), earlier + 4);
            EXPECT_EQ(cloudBook(), deviceBook());
            EXPECT_GT(engine->getflowCount(), static_cast<std::int32_t>(engine->sendStr().size()) + 1024);
        } else {
            EXPECT_EQ(recorder->failures(), (Failures{{-1, "网络不稳定，请您稍候重试"}}));
            settle();
            EXPECT_EQ(stepOneRequests().size(), earlier + 3);
        }
    }
}

// The server applied the upload but its reply was lost: the retry gets the
// same reply and the cloud book changed once.
TEST_F(ContactSyncReliabilityTest, AStepOneRetriedAfterItsReplyWasLostIsNotAppliedTwice) {
    clock = ManualClock::install();
    addFixtureBook();
    service->dropStepOne(testserver::ContactSyncService::Drop::AfterApplying, 1);
    auto engine = std::make_shared<UploadContactEngine>();
    ASSERT_TRUE(startUntilWaiting(engine));
    EXPECT_EQ(cloudBook(), deviceBook());
    clock->advanceSeconds(15);
    ASSERT_TRUE(pumpUntil([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->failures(), Failures{});
    // Counted as the first and only apply: 3 added, the 3 web contacts removed.
    EXPECT_EQ(recorder->successes(),
              std::vector<std::string>{"BEGIN:INFO\nresult:1\nadd:3\nreplace:0\ndelete:3\nEND:INFO"});
    EXPECT_EQ(cloudBook(), deviceBook());
    EXPECT_EQ(service->book().count(), 3u);
}

// A download killed (SIGKILL) right after its third batch save leaves whole
// persons only and the cloud book as it was; the next download makes the
// two books equal without a duplicate.
TEST_F(ContactSyncReliabilityTest, ADownloadKilledMidwayLeavesWholePersonsAndTheNextOneFinishes) {
    for (int i = 0; i < 200; ++i) service->book().add(cloudContact(i));
    const auto cloud = cloudBook();
    const float total = static_cast<float>(cloud.size());
    // Batches of 30: the progress of the fourth batch comes before its save.
    const float afterThirdSave = 0.34f + 0.56f * 105.0f / total;
    const int status = testsupport::ForkedChild::run(
        [&] {
            recorder->onProgress = [&](float progress) {
                if (progress > afterThirdSave && progress < 0.9f) ::raise(SIGKILL);
            };
            run(std::make_shared<DownloadContactEngine>());
        },
        [] { return false; },
        [&] {
            addrBook.allocNewAddressRef();
            return deviceBook().empty();
        });
    ASSERT_TRUE(WIFSIGNALED(status));

    addrBook.allocNewAddressRef();
    const auto device = deviceBook();
    EXPECT_EQ(device.size(), 90u);
    for (const std::string& person : device) EXPECT_EQ(cloud.count(person), 1u) << person;
    EXPECT_EQ(cloudBook(), cloud);

    runFresh(std::make_shared<DownloadContactEngine>());
    EXPECT_EQ(deviceBook(), cloud);
    EXPECT_EQ(cloudBook(), cloud);
}

// Cancelled while the device book is read: "isCancelled", and no step 1.
TEST_F(ContactSyncReliabilityTest, ACancelWhileReadingEndsTheRunBeforeStepOne) {
    addFixtureBook();
    auto engine = std::make_shared<SynContactEngine>();
    recorder->onProgress = [&](float progress) {
        if (progress == 0.021f) engine->cancel();
    };
    ASSERT_TRUE(run(engine));
    settle();
    EXPECT_EQ(recorder->failures(), (Failures{{-2, "isCancelled"}}));
    EXPECT_TRUE(stepOneRequests().empty());
}

// Faults of the server end the run with their codes and messages and leave
// the device book as it was.
TEST_F(ContactSyncReliabilityTest, ServerFaultsEndTheRunAndLeaveTheDeviceBook) {
    addFixtureBook();
    const auto device = deviceBook();
    struct Row {
        const char* name;
        std::function<void()> fault;
        std::int32_t code;
        std::string message;
        bool download = false;
    };
    const Row rows[] = {
        {"refused AUTH", [&] { service->setRefuseAuth(true); }, testserver::ContactSyncService::kNotSignedIn, "会话已失效，请重新登录"},
        {"expired session",
         [&] { recorder->onProgress = [&](float progress) { if (progress == 0.021f) service->expireSessions(); }; },
         testserver::ContactSyncService::kSessionExpired, "会话已过期，请重新同步"},
        {"no INFO", [&] { service->setReplyFault(testserver::ContactSyncService::ReplyFault::WithoutInfo); }, -2,
         "服务器异常，请稍后重试"},
        {"errorCode without errorMsg", [&] { service->setReplyFault(testserver::ContactSyncService::ReplyFault::ErrorCode, 7); }, 7,
         ""},
        {"not UTF-8", [&] { service->setReplyFault(testserver::ContactSyncService::ReplyFault::NotUtf8); }, -2,
         "对不起，网络异常，请稍候重试"},
        {"empty cloud book",
         [&] {
             std::vector<std::int64_t> ids;
             for (const auto& contact : service->book().contacts()) ids.push_back(contact.sourceID);
             service->book().remove(ids);
         },
         -2, "网络通讯录为空，无法下载", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        recorder = std::make_shared<testsupport::SyncEngineRecorder>();
        row.fault();
        const std::size_t stepOnes = stepOneRequests().size();
        std::shared_ptr<SyncNetworkEngine> engine;
        if (row.download) {
            engine = std::make_shared<DownloadContactEngine>();
        } else {
            engine = std::make_shared<SynContactEngine>();
        }
        ASSERT_TRUE(run(engine));
        EXPECT_EQ(recorder->failures(), (Failures{{row.code, row.message}}));
        EXPECT_TRUE(recorder->successes().empty());
        EXPECT_EQ(deviceBook(), device);
        if (row.download || row.code == testserver::ContactSyncService::kNotSignedIn) {
            EXPECT_EQ(stepOneRequests().size(), stepOnes);
        }
        service->setRefuseAuth(false);
        service->setReplyFault(testserver::ContactSyncService::ReplyFault::None);
    }
}

// A save the store refuses ends the write-back as a failure, not a success.
TEST_F(ContactSyncReliabilityTest, AFailedSaveEndsTheMergeAsALocalFailure) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(stores::DeviceStorePaths::addressBookPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON person BEGIN SELECT RAISE(ABORT, 'no'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    ASSERT_TRUE(run(std::make_shared<SynContactEngine>()));
    EXPECT_EQ(recorder->failures(), (Failures{{-2, "对不起，网络异常，请稍候重试"}}));
    EXPECT_TRUE(recorder->successes().empty());
    EXPECT_TRUE(deviceBook().empty());
}

// A device book cut short is not taken for an empty one: the run ends naming
// the store, which is set aside, and the next run starts from an empty book.
TEST_F(ContactSyncReliabilityTest, ADamagedDeviceBookEndsTheRunNamingTheStoreAndIsSetAside) {
    addFixtureBook();
    for (int i = 0; i < 3; ++i) service->book().add(cloudContact(i));
    const auto cloud = cloudBook();
    // Every handle lets go of the store, as when velora has ended.
    stores::AddressBook::setAuthorizationStatus(stores::AddressBook::AuthorizationStatus::Denied);
    addrBook.allocNewAddressRef();
    stores::AddressBook::setAuthorizationStatus(stores::AddressBook::AuthorizationStatus::Authorized);
    const std::string path = stores::DeviceStorePaths::addressBookPath();
    const auto whole = FileManager::defaultManager().contentsAtPath(path);
    ASSERT_TRUE(whole);
    const Bytes half(whole->begin(), whole->begin() + static_cast<long>(whole->size() / 2));
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, half));

    ASSERT_TRUE(run(std::make_shared<SynContactEngine>()));
    const Failures failures = recorder->failures();
    ASSERT_EQ(failures.size(), 1u);
    const auto& [code, message] = failures.front();
    EXPECT_EQ(code, SyncNetworkEngine::kLocalFailure);
    EXPECT_EQ(message.find("本地通讯录无法读取："), 0u) << message;
    EXPECT_NE(message.find(path + ".damaged"), std::string::npos) << message;
    EXPECT_TRUE(stepOneRequests().empty());
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path + ".damaged"), half);

    runFresh(std::make_shared<SynContactEngine>());
    EXPECT_EQ(deviceBook(), cloud);
    EXPECT_EQ(cloudBook(), cloud);
}

}  // namespace
}  // namespace velora::app
