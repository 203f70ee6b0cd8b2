/*
 * Checks how a file in the folder list becomes a download: its suffix, whether an existing local
 * copy calls for a question first, and the way from the queue to the disk. The suffix test needs a
 * bare model, while the others list a folder from a loopback service into the tree. A queued file
 * passes from its tree model to the shared downloader, and its bytes are then read back at the
 * path the tree gives.
 */
#include "Classes/filemanager/folderlist/FolderListDownload.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "support/app/FileManagerLoopbackFixture.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

TEST(FolderListDownloadSuffixTest, TheSuffixFieldElseTheNameAfterItsLastDot) {
    // A filled suffix field wins even when the name disagrees, as pdf does over report.txt. A name
    // with no dot, or with nothing after its last dot, gives an empty suffix.
    const struct {
        const char* suffix;
        const char* name;
        const char* expected;
    } cases[] = {{"pdf", "report.txt", "pdf"}, {"", "archive.tar.gz", "gz"}, {"", "README", ""}, {"", "dot.", ""}};
    for (const auto& c : cases) {
        CloudFileModel file;
        file.setFileSuffix(c.suffix);
        file.setFileWebNameString(c.name);
        EXPECT_EQ(FolderListDownload::suffixOf(file), c.expected) << c.name;
    }
}

// The folder "A" on the loopback service holds a piece of music, a
// document, a picture and a video, listed into the tree.
class FolderListDownloadTest : public testsupport::FileManagerLoopbackFixture {
protected:
    testsupport::ScreenDriver driver;
    // The downloader is shared by the process, so SetUp reloads its data for each test.
    Downloader& downloads = Downloader::sharedDownloaderWithTarget(nullptr);
    std::string a;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        auto& disk = cloud->store();
        a = disk.createCatalog(disk.topCatalogID(), "A").value.catalogID;
        disk.addContent(a, "song.mp3", Bytes{1, 2});
        disk.addContent(a, "report.pdf", Bytes{3, 4, 5});
        disk.addContent(a, "photo.jpg", Bytes{6});
        disk.addContent(a, "clip.mov", Bytes{7, 8});
        listTree({a});
        downloads.reloadDownloadData();
    }

    CloudFileModelRef fileNamed(const std::string& name) { return fileIn(a, name); }
    // The name must be one that SetUp listed, because neither the model nor the path is checked
    // before use.
    std::string localPath(const std::string& name) { return *tree.getLocalFilePathOfFileModel(*fileNamed(name)); }
};

TEST_F(FolderListDownloadTest, OnlyMusicAndDocumentsWithALocalCopyAsk) {
    for (const char* name : {"song.mp3", "report.pdf", "photo.jpg", "clip.mov"}) {
        EXPECT_FALSE(FolderListDownload::asksBeforeOverwrite(*fileNamed(name))) << name << " has no copy yet";
        // All four files get a copy, so the refusals for the picture and the video below are due
        // to their kind and not to a missing file.
        writeLocalCopy(*fileNamed(name));
    }
    EXPECT_TRUE(FolderListDownload::asksBeforeOverwrite(*fileNamed("song.mp3")));
    EXPECT_TRUE(FolderListDownload::asksBeforeOverwrite(*fileNamed("report.pdf")));
    EXPECT_FALSE(FolderListDownload::asksBeforeOverwrite(*fileNamed("photo.jpg")));
    EXPECT_FALSE(FolderListDownload::asksBeforeOverwrite(*fileNamed("clip.mov")));
}

// Each kind goes with its transfer type, counts as queued while its
// download runs, and lands at its local path.
TEST_F(FolderListDownloadTest, AQueuedFileIsTypedByKindAndLandsAtItsLocalPath) {
    const struct {
        const char* name;
        std::int32_t type;
        Bytes bytes;
    } cases[] = {{"song.mp3", TransferTypeMusic, {1, 2}},
                 {"report.pdf", TransferTypeDocument, {3, 4, 5}},
                 {"clip.mov", TransferTypeVideo, {7, 8}},
                 {"photo.jpg", TransferTypePhoto, {6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = fileNamed(c.name)->fileIDString();
        EXPECT_FALSE(FolderListDownload::isQueued(id));
        // Downloads are held before the file is queued; otherwise a few bytes could arrive before
        // the test had seen the file as queued.
        cloud->holdDownloadsAfter(0);
        FolderListDownload::queue(*fileNamed(c.name));
        // The transfer type can be read straight after queueing, whereas the queued state is
        // waited for on the clock.
        EXPECT_EQ(queuedDownloadType(id), c.type);
        ASSERT_TRUE(testsupport::ClockedPump::until(driver, [&] { return FolderListDownload::isQueued(id); }));
        cloud->releaseDownloads();
        ASSERT_TRUE(downloadEnded(driver, id));
        EXPECT_FALSE(FolderListDownload::isQueued(id));
        std::ifstream in(localPath(c.name), std::ios::binary);
        // The stream buffer is read byte by byte, since formatted reading would skip bytes that
        // count as white space.
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), c.bytes);
    }
}

}  // namespace
}  // namespace velora::app
