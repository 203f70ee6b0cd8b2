#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Paths.h"
#include "support/program/VeloraRun.h"
#include "support/system/TempDirectory.h"
#include "testserver/CloudAccount.h"

namespace {

using velora::app::NDRecordStatistics;
using velora::app::Uploader;
using velora::platform::Array;
using velora::platform::ArrayRef;
using velora::platform::Paths;
using velora::testsupport::TempDirectory;
using velora::testsupport::VeloraRun;

// The store of usage records in `data`, as the session keeps it.
class UsageStore {
public:
    explicit UsageStore(const std::filesystem::path& data) { Paths::setDataDirectory(data.string()); }
    ~UsageStore() { Paths::setDataDirectory(""); }
    UsageStore(const UsageStore&) = delete;
    UsageStore& operator=(const UsageStore&) = delete;

    // One more than the store holds before it is handed to the service.
    void fillPastTheHandOff() {
        NDRecordStatistics::eventStatisticsBegan(Uploader::kStatisticsEvent);
        NDRecordStatistics::eventStatisticsEnd(Uploader::kStatisticsEvent,
                                               velora::testserver::CloudAccount::kDefaultMobileNumber, true);
        // An earlier test's records may share the store: the newest is this one.
        const ArrayRef records = NDRecordStatistics::readNDRecordStatistics();
        ASSERT_FALSE(records->empty());
        const auto newest = records->at(records->size() - 1);
        ArrayRef full = Array::make();
        for (std::size_t i = 0; i <= NDRecordStatistics::kHandOffAbove; ++i) full->push(newest);
        NDRecordStatistics::saveNDRecordStatistics(full);
    }
    std::size_t size() const { return NDRecordStatistics::readNDRecordStatistics()->size(); }
};

// The printed run sends a store grown past its hand-off size as the
// application does, and the service's acceptance clears it: the records do
// not pile up run after run, each sign-in reading them all.
TEST(PrintedRunStatisticsTest, AStorePastItsHandOffGoesToTheServiceAndIsCleared) {
    TempDirectory folder;
    const std::filesystem::path data = folder / "data";
    {
        UsageStore store(data);
        store.fillPastTheHandOff();
    }
    const std::string printed = VeloraRun::printed({velora::testserver::CloudAccount::kDefaultMobileNumber}, data);
    ASSERT_NE(printed.find("up and back: the digests match"), std::string::npos) << printed;
    UsageStore store(data);
    // What remains is what the run recorded after the hand-off.
    EXPECT_LT(store.size(), NDRecordStatistics::kHandOffAbove);
}

}  // namespace
