/*
 * Checks how a tapped file becomes a download: which suffixes count as archives, when a local copy
 * is reported, and how a video or a file the user was asked about reaches the queue. The tests run
 * against a loopback service whose downloads can be held, so a queued task can be looked at before
 * it ends. TappedFileDownload keeps the file last given to startVideo or ask, and downloadAsked
 * acts on that one, so the order of these calls matters.
 */
#include "Classes/filemanager/folderlist/TappedFileDownload.h"

#include <gtest/gtest.h>

#include <string>

#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "support/app/FileManagerLoopbackFixture.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

constexpr int kRunningState = 1;
constexpr int kWaitingState = 2;

TEST(TappedFileDownloadArchiveTest, RarAndZipAreArchives) {
    for (const char* suffix : {"rar", "zip"}) {
        CloudFileModel file;
        file.setFileSuffix(suffix);
        EXPECT_TRUE(TappedFileDownload::isArchive(file)) << suffix;
    }
    // The suffix is matched exactly and in lower case: "RAR" is refused although "rar" passes, and
    // a file without a suffix is no archive.
    for (const char* suffix : {"", "7z", "tar", "RAR"}) {
        CloudFileModel file;
        file.setFileSuffix(suffix);
        EXPECT_FALSE(TappedFileDownload::isArchive(file)) << suffix;
    }
}

// The folder "A" on the loopback service holds a video, an archive and a
// file of unknown kind, listed into the tree.
class TappedFileDownloadTest : public testsupport::FileManagerLoopbackFixture {
protected:
    testsupport::ScreenDriver driver;
    // Shared rather than owned by the fixture, so the tests look for their own content id or
    // compare counts instead of expecting an empty list.
    Downloader& downloads = Downloader::sharedDownloaderWithTarget(nullptr);
    TappedFileDownload download;
    std::string a;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        auto& disk = cloud->store();
        a = disk.createCatalog(disk.topCatalogID(), "A").value.catalogID;
        disk.addContent(a, "clip.mov", Bytes{7, 8});
        disk.addContent(a, "pack.zip", Bytes{1, 2, 3});
        disk.addContent(a, "data.xyz", Bytes{4});
        // Listed after the three files exist, so that the listing includes them.
        listTree({a});
        downloads.reloadDownloadData();
    }

    CloudFileModelRef fileNamed(const std::string& name) { return fileIn(a, name); }
};

TEST_F(TappedFileDownloadTest, ALocalCopyIsFoundOnlyOnceWritten) {
    const auto video = fileNamed("clip.mov");
    EXPECT_FALSE(TappedFileDownload::localCopy(*video));
    writeLocalCopy(*video);
    EXPECT_EQ(TappedFileDownload::localCopy(*video), tree.getLocalFilePathOfFileModel(*video));
}

TEST_F(TappedFileDownloadTest, AVideoIsHeldAndQueuedAsAVideo) {
    const auto video = fileNamed("clip.mov");
    const std::string id = video->fileIDString();
    // With downloads held, the two-byte file cannot finish before its queued type is read.
    cloud->holdDownloadsAfter(0);
    download.startVideo(video);
    EXPECT_EQ(download.file(), video);
    EXPECT_EQ(queuedDownloadType(id), TransferTypeVideo);
    cloud->releaseDownloads();
    EXPECT_TRUE(downloadEnded(driver, id));
}

// Tapped again while its download is paused, the video's one task goes on.
TEST_F(TappedFileDownloadTest, AVideoQueuedAlreadyIsResumedNotQueuedAgain) {
    const auto video = fileNamed("clip.mov");
    const std::string id = video->fileIDString();
    cloud->holdDownloadsAfter(0);
    download.startVideo(video);
    // The task appears some time after startVideo returns, so pausing has to wait until it can be
    // found.
    ASSERT_TRUE(testsupport::ClockedPump::until(driver, [&] { return downloads.taskFromContentID(id) != nullptr; }));
    downloads.pauseDownloadTask(id);
    // Without this check the running state seen later could be left over from the first start and
    // would prove nothing about the second.
    ASSERT_NE(downloads.contentStaticOfContentID(id), kRunningState);
    download.startVideo(video);
    EXPECT_TRUE(testsupport::ClockedPump::until(driver, [&] {
        const int state = downloads.contentStaticOfContentID(id);
        return state == kRunningState || state == kWaitingState;
    }));
    // Counting by content id tells a resumed task from a new one: queuing the video again would
    // give 2.
    std::size_t tasks = 0;
    for (const auto& task : downloads.downloadTaskInfos()) tasks += task->contentID() == id ? 1 : 0;
    EXPECT_EQ(tasks, 1u);
    cloud->releaseDownloads();
    EXPECT_TRUE(downloadEnded(driver, id));
}

TEST_F(TappedFileDownloadTest, TheQuestionNamesTheFileAndItsAnswerQueuesItOfUnknownKind) {
    const auto archive = fileNamed("pack.zip");
    const auto question = download.ask(archive);
    EXPECT_EQ(question.title, "是否下载该压缩包");
    EXPECT_NE(question.message.find("文件名："), std::string::npos);
    EXPECT_NE(question.message.find("\n大小："), std::string::npos);
    // This second question replaces the archive as the remembered file, which sets up the check
    // that downloadAsked leaves pack.zip alone.
    EXPECT_EQ(download.ask(fileNamed("data.xyz")).title, "是否下载该未知文件");
    EXPECT_EQ(download.file(), fileNamed("data.xyz")) << "the last file asked about";

    const std::string id = fileNamed("data.xyz")->fileIDString();
    cloud->holdDownloadsAfter(0);
    download.downloadAsked();
    EXPECT_EQ(queuedDownloadType(id), TappedFileDownload::kUnknownType);
    EXPECT_EQ(queuedDownloadType(archive->fileIDString()), std::nullopt) << "only the last file asked about";
    cloud->releaseDownloads();
    EXPECT_TRUE(downloadEnded(driver, id));
}

TEST_F(TappedFileDownloadTest, NoFileAskedQueuesNothing) {
    const std::size_t before = downloads.downloadTaskInfos().size();
    download.downloadAsked();
    EXPECT_EQ(downloads.downloadTaskInfos().size(), before);
}

}  // namespace
}  // namespace velora::app
