#include "Classes/TransferReport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Classes/session/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "platform/foundation/Paths.h"
#include "support/ClientLoopbackFixture.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class TransferReportTest : public ClientLoopbackFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    std::ostringstream out;
    std::ostringstream err;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder / "data");
        session.setUserID(cloud->account().mobileNumber());
    }
    void TearDown() override {
        session.setUserID(std::nullopt);
        ClientLoopbackFixture::TearDown();
        Paths::setDataDirectory("");
    }
    int run() { return TransferReport(out, err).run(); }
};

// What a run killed while fetching leaves: its download paused in the queue,
// under the content id and the name the next run uses again.
TEST_F(TransferReportTest, ALeftoverDownloadOfAKilledRunDoesNotHoldTheNextRun) {
    ASSERT_EQ(run(), 0) << err.str();
    const auto sent = cloud->store().contentsNamed(TransferReport::kSentName);
    ASSERT_FALSE(sent.empty());
    Downloader& downloads = Downloader::sharedDownloaderWithTarget(nullptr);
    const std::string fetched = Paths::documentsDirectory() + "/" + TransferReport::kFetchedName;
    ASSERT_TRUE(downloads.addDownloadInfo(std::make_shared<DownloaderInfo>(
        fetched, cloud->account().mobileNumber(), sent.front().contentID, TransferReport::kSentSize, UIImageRef(),
        TransferTypeDocument)));
    cloud->transferFaults().breakNextDownload(TransferFaults::Break::Hold, 1000);
    downloads.download();
    ASSERT_TRUE(pumpUntil([&] { return cloud->transferFaults().holding() == 1; }));
    downloads.pauseDownloadTask(sent.front().contentID);
    cloud->transferFaults().stopHolding();
    ASSERT_TRUE(pumpUntil([&] { return !downloads.hasRunningTask(); }));

    out.str("");
    EXPECT_EQ(run(), 0) << err.str();
    EXPECT_NE(out.str().find("up and back: the digests match"), std::string::npos) << out.str();
    EXPECT_TRUE(downloads.downloadTaskInfos().empty());
}

}  // namespace
