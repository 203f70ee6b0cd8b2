/*
 * Posts batches of usage records as notifications and checks what the sender does with the stored
 * copy once the loopback server has replied. A batch is saved to the store, handed over by
 * notification, and followed until the collector has counted its reply; then the store and the
 * server's log are compared with what is expected. An ordinary batch that is accepted empties the
 * store, while a refused batch or a channel batch leaves it alone. The sender remembers just the
 * kind it sent last, so the order of posts and replies matters.
 */
#include "Classes/shell/StatisticsSending.h"
#include "Classes/shell/RootViewController.h"

#include <gtest/gtest.h>

#include "Classes/session/statistics/NDRecordStatistics.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "testserver/AccountServices.h"

namespace velora::app {
namespace {

class StatisticsSendingTest : public testsupport::ClientLoopbackFixture {
protected:
    // Borrowed from the loopback server, which exists once the base SetUp has run; hence null
    // until then.
    testserver::AccountServices* services = nullptr;
    StatisticsSending sending;
    std::shared_ptr<ReplyCollector> replies = std::make_shared<ReplyCollector>();

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        // A master list an earlier test built would answer these notifications too.
        RootViewController::releaseShared();
        services = &loopback->accountServices();
        Paths::setDataDirectory(folder.path().string());
        client.registerResponseHandler(replies, 7001);
        sending.start();
    }
    void TearDown() override {
        // The handler goes before the base fixture takes the client's surroundings down, in the
        // reverse order of SetUp.
        client.unregisterResponseHander(replies, 7001);
        Paths::setDataDirectory("");
        ClientLoopbackFixture::TearDown();
    }

    // Saves the records and returns the same list for handing over. The keys end in the index, so
    // three records get 30300030, 30300031 and 30300032. Saving replaces the earlier list: the
    // store holds 3 after the second case below, not 6.
    static ArrayRef storeRecords(int count) {
        auto list = Array::make();
        for (int i = 0; i < count; ++i) list->push(Dict::make({{"RequestIOprLogKey", "3030003" + std::to_string(i)}}));
        NDRecordStatistics::saveNDRecordStatistics(list);
        return list;
    }
    void handOver(const char* notification, const ArrayRef& records) {
        NotificationCenter::defaultCenter().post(notification, nullptr,
                                                 Dict::make({{NDRecordStatistics::kItemArrayKey, records}}));
    }
    // The count is the total since SetUp, not the replies to one batch, and it must match exactly.
    bool awaitReplies(std::size_t count) {
        return pumpUntil([&] { return replies->replies.size() == count; });
    }
};

TEST_F(StatisticsSendingTest, OnlyAnAcceptedBatchOfStoredRecordsIsCleared) {
    struct Case {
        const char* scene;
        const char* notification;
        bool refused;
        std::size_t storedAfter;
        std::size_t onServerAfter;
        bool channel;
    };
    // The cases build on one another, as they share one server log: the refused batch adds
    // nothing, the channel batch brings it to 3 and the last one to 6. The stored count stays at 3
    // until the last case clears it.
    const Case cases[] = {
        {"refused", NDRecordStatistics::kSendNotification, true, 3, 0, false},
        {"channel batch accepted", NDRecordStatistics::kSendChannelNotification, false, 3, 3, true},
        {"accepted", NDRecordStatistics::kSendNotification, false, 0, 6, false},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        const ArrayRef records = storeRecords(3);
        if (c.refused) services->usageLog().refuseNextBatch();
        handOver(c.notification, records);
        EXPECT_EQ(sending.isChannelStatistics(), c.channel) << c.scene;
        ASSERT_TRUE(awaitReplies(++sent)) << c.scene;
        EXPECT_EQ(NDRecordStatistics::readNDRecordStatistics()->size(), c.storedAfter) << c.scene;
        EXPECT_EQ(services->usageLog().records().size(), c.onServerAfter) << c.scene;
    }
    EXPECT_EQ(services->usageLog().records().front().at("key"), "30300030");
}

TEST_F(StatisticsSendingTest, AReplyIsJudgedByTheKindSentLast) {
    const ArrayRef records = storeRecords(2);
    handOver(NDRecordStatistics::kSendNotification, records);
    // Both batches are posted before the loop is pumped, so the channel kind is already set when
    // the first reply is handled. Both replies then count as channel replies: the server has 2 + 2
    // = 4 records, yet the 2 stored ones remain.
    handOver(NDRecordStatistics::kSendChannelNotification, records);
    ASSERT_TRUE(awaitReplies(2));
    EXPECT_EQ(services->usageLog().records().size(), 4u);
    EXPECT_EQ(NDRecordStatistics::readNDRecordStatistics()->size(), 2u);
}

}  // namespace
}  // namespace velora::app
