#include "Classes/TransferReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/DownloadFinishedTask.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/session/transfers/TransferType.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/system/TempDirectory.h"
#include "support/program/VeloraRun.h"
#include "testserver/CloudAccount.h"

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

// `velora`'s printed run, in a data folder; its output.
std::string runVelora(const std::filesystem::path& data) {
    return VeloraRun::printed({velora::testserver::CloudAccount::kDefaultMobileNumber}, data);
}

// The run ends as soon as its download is done: the queue's last changes
// are on disk all the same, so a later run in a copy of the folder, against
// a service that numbers its contents afresh, goes up and back again.
TEST(TransferReportRunTest, ARunLeavesItsFinishedDownloadOnDiskForTheNextRun) {
    TempDirectory folder;
    const std::filesystem::path first = folder / "first";
    ASSERT_NE(runVelora(first).find("up and back: the digests match"), std::string::npos);
    const std::string archive = (first / "Documents" / velora::testserver::CloudAccount::kDefaultMobileNumber).string() +
                                Downloader::kArchiveSuffix;
    const DictRef root = KeyedUnarchiver::unarchiveObjectWithFile(archive, TransferQueueArchive::kRootKey).dict();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get(Downloader::kDownloadTaskInfosKey).array()->size(), 0u);
    const auto finished = TransferQueueArchive::recordsOf<DownloadFinishedTask>(*root, Downloader::kFinishedTaskInfosKey);
    ASSERT_TRUE(finished);
    ASSERT_EQ(finished->size(), 1u);
    EXPECT_EQ(finished->front()->saveFileName(), TransferReport::kFetchedName);

    const std::filesystem::path copy = folder / "copy";
    std::filesystem::copy(first, copy, std::filesystem::copy_options::recursive);
    EXPECT_NE(runVelora(copy).find("up and back: the digests match"), std::string::npos);
}

}  // namespace
