#include "Classes/session/statistics/NDRecordStatistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/shell/RootViewController.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/system/TempDirectory.h"

namespace velora::app {
namespace {

constexpr const char* kSignIn = "30300033";
constexpr const char* kUpload = "30300034";
constexpr const char* kDownload = "30300035";

class NDRecordStatisticsTest : public ::testing::Test {
protected:
    testsupport::TempDirectory folder;
    std::shared_ptr<ManualNetworkFlagsSource> network =
        ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
    std::vector<std::size_t> handedOver;

    void SetUp() override {
        // A master list an earlier test built would send what is handed over,
        // and its failed replies would reach a later test that sends statistics.
        RootViewController::releaseShared();
        Paths::setDataDirectory(folder / "data");
        UserDefaults::resetStandardUserDefaults();
        NDRecordStatistics::discardPending();
        NotificationCenter::defaultCenter().addObserver(this, NDRecordStatistics::kSendNotification, nullptr,
                                                        [this](const Notification& notification) {
                                                            const Value items =
                                                                notification.userInfo->get(
                                                                    NDRecordStatistics::kItemArrayKey);
                                                            handedOver.push_back(items.array()->size());
                                                        });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        NetworkFlagsSource::install(nullptr);
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    static std::string path() { return NDRecordStatistics::dataFilePath(NDRecordStatistics::kFileName); }
    static void storeRecords(std::size_t count) {
        auto list = Array::make();
        for (std::size_t i = 0; i < count; ++i) list->push(Dict::make({{"RequestIOprLogKey", "30300001"}}));
        NDRecordStatistics::saveNDRecordStatistics(list);
    }
};

TEST_F(NDRecordStatisticsTest, AnEndedEventIsStoredWithAllItsFields) {
    NDRecordStatistics::eventStatisticsBegan(kSignIn);
    NDRecordStatistics::eventStatisticsEnd(kSignIn, "13800138000", true);

    ArrayRef stored = NDRecordStatistics::readNDRecordStatistics();
    ASSERT_EQ(stored->size(), 1u);
    DictRef record = stored->get(0).dict();
    EXPECT_EQ(record->size(), 28u);
    EXPECT_EQ(record->get("RequestIOprLogKey").stringValue(), kSignIn);
    EXPECT_EQ(record->get("RequestIOprLogResult").stringValue(), "0");
    EXPECT_EQ(record->get("RequestIOprLogOwner").stringValue(), "13800138000");
    EXPECT_EQ(record->get("RequestIOprLogEndTime").stringValue().size(), 14u);
    EXPECT_EQ(record->get("RequestIOprLogReqChunnel").stringValue(), "10000020");
    EXPECT_EQ(record->get("RequestIOprLogOs").stringValue().rfind("ios ", 0), 0u);
    EXPECT_EQ(NDRecordStatistics::pendingCount(), 0u);
}

TEST_F(NDRecordStatisticsTest, OneEndClosesEveryPendingRecordOfItsIdAlone) {
    NDRecordStatistics::eventStatisticsBegan(kSignIn);
    NDRecordStatistics::eventStatisticsBegan("30300032");
    NDRecordStatistics::eventStatisticsBegan(kSignIn);
    NDRecordStatistics::eventStatisticsEnd(kSignIn, std::nullopt, false);

    ArrayRef stored = NDRecordStatistics::readNDRecordStatistics();
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ(stored->get(0)["RequestIOprLogEndTime"], stored->get(1)["RequestIOprLogEndTime"]);
    EXPECT_EQ(stored->get(0)["RequestIOprLogResult"].stringValue(), "1");
    EXPECT_EQ(stored->get(0)["RequestIOprLogOwner"].stringValue(), "");
    EXPECT_EQ(NDRecordStatistics::pendingCount(), 1u);
}

TEST_F(NDRecordStatisticsTest, EndingWithNothingPendingWritesNothing) {
    NDRecordStatistics::eventStatisticsEnd(kSignIn, "x", true);
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(NDRecordStatisticsTest, AFinishedTransferCountsKibibytes) {
    struct Case {
        bool success;
        const char* size;
        const char* bodySize;
        const char* result;
    };
    for (const Case& c : {Case{true, "3000", "2", "0"}, Case{false, "3000", "0", "1"}, Case{true, "abc", "0", "0"},
                          Case{true, "1023", "0", "0"}}) {
        NDRecordStatistics::clearNDRecordStatistic();
        NDRecordStatistics::fileStatisticsBegan(kUpload,
                                                Dict::make({{"ownerMSISDN", "138"},
                                                            {"parentCatalogID", "cat"},
                                                            {"totalSize", c.size}}),
                                                0);
        NDRecordStatistics::fileStatisticsEnd(kUpload, c.success);
        DictRef record = NDRecordStatistics::readNDRecordStatistics()->get(0).dict();
        ASSERT_TRUE(record) << c.size;
        EXPECT_EQ(record->get("RequestIOprLogBodySize").stringValue(), c.bodySize) << c.size;
        EXPECT_EQ(record->get("RequestIOprLogResult").stringValue(), c.result) << c.size;
        EXPECT_EQ(record->get("RequestIOprLogCaid").stringValue(), "cat");
        EXPECT_EQ(record->get("RequestIOprLogOwner").stringValue(), "138");
    }
    NDRecordStatistics::fileStatisticsBegan(kDownload, nullptr, 1);
    EXPECT_EQ(NDRecordStatistics::pendingCount(), 0u);
    NDRecordStatistics::fileStatisticsBegan(kDownload, Dict::make({{"contentID", "c1"}, {"contentSize", "2048"}}), 1);
    NDRecordStatistics::fileStatisticsEnd(kDownload, true);
    DictRef download = NDRecordStatistics::readNDRecordStatistics()->get(1).dict();
    EXPECT_EQ(download->get("RequestIOprLogCoid").stringValue(), "c1");
    EXPECT_EQ(download->get("RequestIOprLogBodySize").stringValue(), "2");
}

TEST_F(NDRecordStatisticsTest, MoreThanFiveHundredAreHandedOverOnWiFiOnly) {
    storeRecords(500);
    NDRecordStatistics::startWithAppkey();
    EXPECT_TRUE(handedOver.empty());

    storeRecords(501);
    network->setFlags(kReachabilityFlagReachable | kReachabilityFlagIsWWAN);
    NDRecordStatistics::startWithAppkey();
    EXPECT_TRUE(handedOver.empty());

    network->setFlags(kReachabilityFlagReachable);
    NDRecordStatistics::startWithAppkey();
    EXPECT_EQ(handedOver, std::vector<std::size_t>{501});
    EXPECT_TRUE(std::filesystem::exists(path()));
    NDRecordStatistics::clearNDRecordStatistic();
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(NDRecordStatisticsTest, WhileSubmitOnEndIsOnEveryEndOffersTheList) {
    storeRecords(501);
    NDRecordStatistics::startWithAppkey(0);
    NDRecordStatistics::eventStatisticsBegan(kSignIn);
    NDRecordStatistics::eventStatisticsEnd(kSignIn, "x", true);
    EXPECT_EQ(handedOver, std::vector<std::size_t>{502});
    NDRecordStatistics::startWithAppkey(1);
    EXPECT_EQ(handedOver, (std::vector<std::size_t>{502, 502}));
    NDRecordStatistics::eventStatisticsBegan(kSignIn);
    NDRecordStatistics::eventStatisticsEnd(kSignIn, "x", true);
    EXPECT_EQ(handedOver.size(), 2u);
}

TEST_F(NDRecordStatisticsTest, ADamagedListReadsAsEmptyAndIsKeptAside) {
    std::filesystem::create_directories(std::filesystem::path(path()).parent_path());
    std::ofstream(path()) << "not an archive";
    EXPECT_EQ(NDRecordStatistics::readNDRecordStatistics()->size(), 0u);
    std::ifstream kept(path() + DamagedFile::kSuffix);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "not an archive");

    NDRecordStatistics::eventStatisticsBegan(kSignIn);
    NDRecordStatistics::eventStatisticsEnd(kSignIn, "x", true);
    EXPECT_EQ(NDRecordStatistics::readNDRecordStatistics()->size(), 1u);
}

}  // namespace
}  // namespace velora::app
