/*
 * Tests the picker that lists local music or documents and queues the ticked ones for upload to a
 * given folder. A test writes its files first, then open sets the delegate, folder and style and
 * builds the screen. The table has one section per file, in the order of files(), so rows are
 * found by name through sectionOf. clickUpload adds an upload for each ticked file and then tells
 * the delegate. The last test follows one file from a deferred upload to its place on the loopback
 * service.
 */
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Classes/filemanager/uploadpicker/UploadMusicDocCell.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

namespace fs = std::filesystem;

class RecordingPickerDelegate : public CloudUploadMusicDocVCDelegate {
public:
    int uploads = 0;
    int backs = 0;
    void CloudUploadMusicDocVCClickUpload(CloudUploadMusicDocVC&) override { ++uploads; }
    void CloudUploadMusicDocVCClickBack(CloudUploadMusicDocVC&) override { ++backs; }
};

class CloudUploadMusicDocVCTest : public testsupport::TransferScreenFixture {
protected:
    // Any style other than music leads to the document folder.
    fs::path localFolder(int style) const {
        return fs::path(folder.path()) / "Documents" / (style == CloudUploadMusicDocVC::kMusicStyle ? "musicDir" : "docFile");
    }
    // Only the size of the content matters, so it is filled with one repeated letter. The folder
    // is made when it is not there yet.
    void writeFile(int style, const std::string& name, std::size_t bytes) {
        fs::create_directories(localFolder(style));
        std::ofstream(localFolder(style) / name, std::ios::binary) << std::string(bytes, 'x');
    }
    void TearDown() override {
        // One test sets this id on the session. It is cleared here so that it does not carry over
        // into another test.
        session.setDocCatalogID(std::nullopt);
        TransferScreenFixture::TearDown();
    }
    void open(int style, const std::string& folderID = "fold-42") {
        picker->setDelegate(delegate);
        picker->setFoldId(folderID);
        // Style and folder are set before initUI, since the title and the listed files depend on
        // the style.
        picker->setViewStyle(style);
        picker->initUI();
        screenDriver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(picker));
        screenDriver.settle();
    }
    // Gives null for a section that is off screen, so tests with long lists scroll to it first.
    std::shared_ptr<UploadMusicDocCell> row(int section) {
        return std::dynamic_pointer_cast<UploadMusicDocCell>(
            picker->tableView()->cellForRowAtIndexPath(NSIndexPath(0, section)));
    }
    int sectionOf(const std::string& name) const {
        for (std::size_t i = 0; i < picker->files().size(); ++i) {
            if (picker->files()[i]->localMusicName() == name) return static_cast<int>(i);
        }
        return -1;
    }
    // A set, because the order in which the files are listed is not part of what is tested.
    std::set<std::string> listedNames() const {
        std::set<std::string> names;
        for (const auto& file : picker->files()) names.insert(file->localMusicName());
        return names;
    }

    std::shared_ptr<CloudUploadMusicDocVC> picker = CloudUploadMusicDocVC::create();
    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
};

TEST_F(CloudUploadMusicDocVCTest, ListsOnlyFinishedRegularFilesWithTheirSizes) {
    // The sizes sit on the unit limits: 1024 bytes still read "1024 B" and 1025 become "1 KB",
    // just as 1048576 read "1024 KB" and 1048577 "1 MB". The names test the ending "temp":
    // "song.mp3temp" is left out, "temple.mp3" only contains it and stays, and "ab" is shorter
    // than the ending itself.
    const std::vector<std::pair<std::string, std::size_t>> files = {
        {"a.mp3", 1024}, {"b.mp3", 1025}, {"c.mp3", 1536}, {"temple.mp3", 1048576}, {"d.mp3", 1048577},
        {"song.mp3temp", 10}, {"ab", 3},
    };
    for (const auto& [name, bytes] : files) writeFile(CloudUploadMusicDocVC::kMusicStyle, name, bytes);
    // A folder and a link whose target does not exist are both in the directory, but neither is a
    // regular file, so they must not be listed.
    fs::create_directories(localFolder(CloudUploadMusicDocVC::kMusicStyle) / "sub");
    fs::create_symlink("nowhere.mp3", localFolder(CloudUploadMusicDocVC::kMusicStyle) / "gone.mp3");

    open(CloudUploadMusicDocVC::kMusicStyle);
    EXPECT_EQ(picker->title(), "选择音乐");
    EXPECT_EQ(listedNames(), (std::set<std::string>{"a.mp3", "b.mp3", "c.mp3", "temple.mp3", "d.mp3", "ab"}));
    const std::vector<std::pair<std::string, std::string>> sizes = {
        {"a.mp3", "1024 B"}, {"b.mp3", "1 KB"}, {"c.mp3", "2 KB"}, {"temple.mp3", "1024 KB"}, {"d.mp3", "1 MB"}, {"ab", "3 B"}};
    for (const auto& [name, text] : sizes) {
        const int section = sectionOf(name);
        screenDriver.scrollTableToRow(*picker->tableView(), NSIndexPath(0, section));
        const auto cell = row(section);
        ASSERT_NE(cell, nullptr) << name;
        EXPECT_EQ(cell->fileSizelbl()->text(), text) << name;
        EXPECT_EQ(cell->fileNameLbl()->text(), name);
    }
}

// The tick box, the file's icon and its texts stand side by side.
TEST_F(CloudUploadMusicDocVCTest, ARowsTickBoxIconAndTextsDoNotOverlap) {
    writeFile(CloudUploadMusicDocVC::kDocumentStyle, "report.pdf", 10);
    open(CloudUploadMusicDocVC::kDocumentStyle);
    const auto cell = row(0);
    ASSERT_NE(cell, nullptr);
    // The button places its image view during layout, so layout is forced before that position is
    // read.
    cell->fileSelectedBtn()->layoutIfNeeded();
    const auto& box = *cell->fileSelectedBtn()->imageView();
    // Converted to the cell's coordinates, so that the tick box can be compared with the icon's
    // frame.
    const CGRect boxFrame = box.convertRectToView(box.bounds(), cell.get());
    const CGRect icon = cell->fileImageView()->frame();
    EXPECT_LE(CGRectGetMaxX(boxFrame), CGRectGetMinX(icon));
    EXPECT_LE(CGRectGetMaxX(icon), CGRectGetMinX(cell->fileNameLbl()->frame()));
    EXPECT_LE(CGRectGetMaxX(icon), CGRectGetMinX(cell->fileSizelbl()->frame()));
}

TEST_F(CloudUploadMusicDocVCTest, TimesUseTheWeekBasedYear) {
    writeFile(CloudUploadMusicDocVC::kDocumentStyle, "late.txt", 5);
    // 30 December 2025, noon in Shanghai, lies in the first week of 2026.
    const std::chrono::sys_seconds noon = std::chrono::sys_days{std::chrono::year{2025} / 12 / 30} + std::chrono::hours{4};
    // The time is set after writing, because writing changes it, and before the picker reads it.
    // 04:00 UTC is 12:00 in Shanghai.
    fs::last_write_time(localFolder(CloudUploadMusicDocVC::kDocumentStyle) / "late.txt",
                        std::chrono::file_clock::from_sys(noon));
    open(CloudUploadMusicDocVC::kDocumentStyle);
    ASSERT_EQ(picker->files().size(), 1u);
    // Only the year follows the week. 1 January 2026 is the Thursday of that week, so the year
    // reads 2026 while month and day stay 12 and 30.
    EXPECT_EQ(picker->files()[0]->musicUpdateTime(), "2026-12-30 12:00:00");
    EXPECT_EQ(picker->title(), "选择文档");
}

TEST_F(CloudUploadMusicDocVCTest, TicksSurviveScrollingAndEachTickedDocumentIsItsOwnUpload) {
    for (int i = 0; i < 20; ++i) writeFile(CloudUploadMusicDocVC::kDocumentStyle, "note" + std::to_string(i) + ".txt", 10);
    writeFile(CloudUploadMusicDocVC::kDocumentStyle, "report", 10);
    writeFile(CloudUploadMusicDocVC::kDocumentStyle, "a.pdf", 10);
    open(CloudUploadMusicDocVC::kDocumentStyle);

    // With nothing ticked the picker shows a hint and does not tell the delegate, so the upload
    // count stays 0.
    picker->clickUpload();
    EXPECT_NE(screenDriver.viewWithText("请先选择文件"), nullptr);
    EXPECT_EQ(delegate->uploads, 0);

    const int report = sectionOf("report");
    const int pdf = sectionOf("a.pdf");
    const int note = sectionOf("note3.txt");
    for (int section : {report, pdf, note}) {
        screenDriver.scrollTableToRow(*picker->tableView(), NSIndexPath(0, section));
        screenDriver.tap(*row(section)->fileSelectedBtn());
    }
    // The 22 files fill sections 0 to 21. Jumping to 21 from a section below 10, or else to 0,
    // moves at least 10 sections away, so that the row leaves the screen.
    const int far = report < 10 ? 21 : 0;
    screenDriver.scrollTableToRow(*picker->tableView(), NSIndexPath(0, far));
    screenDriver.scrollTableToRow(*picker->tableView(), NSIndexPath(0, report));
    EXPECT_TRUE(row(report)->fileSelectedBtn()->isSelected()) << "the tick came back with the row";
    screenDriver.scrollTableToRow(*picker->tableView(), NSIndexPath(0, note));
    // The second tap takes the tick off note3.txt again, which leaves two of the three files to
    // upload.
    screenDriver.tap(*row(note)->fileSelectedBtn());

    const std::size_t before = uploader.uploadInfos().size();
    picker->clickUpload();
    // Two ticked files must give two entries with one file each, not one entry with two. The loop
    // below indexes both, so the test stops here if either is absent.
    ASSERT_EQ(uploader.uploadInfos().size(), before + 2);
    std::set<std::string> thumbnails;
    std::set<std::string> names;
    for (std::size_t i = before; i < before + 2; ++i) {
        const auto& info = *uploader.uploadInfos()[i];
        EXPECT_EQ(info.type(), TransferTypeDocument);
        EXPECT_EQ(info.parentCatalogID(), "fold-42");
        ASSERT_EQ(info.fileCount(), 1u);
        const auto& content = *info.uploadContentInfos()[0];
        EXPECT_EQ(content.contentDesc(), "cloudManager upload file");
        EXPECT_EQ(content.filePath(), (localFolder(CloudUploadMusicDocVC::kDocumentStyle) / content.contentName()).string());
        names.insert(content.contentName());
        // "report" has no suffix and gets the default picture, while "a.pdf" gets the one for its
        // suffix. An upload without a thumbnail would add an empty name and fail the comparison.
        thumbnails.insert(info.thumbImage() ? info.thumbImage()->name() : "");
    }
    EXPECT_EQ(names, (std::set<std::string>{"report", "a.pdf"}));
    EXPECT_EQ(thumbnails, (std::set<std::string>{"defautldoc", "pdf"}));
    EXPECT_EQ(delegate->uploads, 1);

    screenDriver.tapBarItem(*picker->navigationItem().leftBarButtonItem());
    EXPECT_EQ(delegate->backs, 1);
}

// The folder list shows its cached folders without network too: a file
// ticked then waits as a deferred upload, and once registered it lands in
// the folder shown, not in the documents folder.
TEST_F(CloudUploadMusicDocVCTest, AFileTickedWithoutNetworkLandsLaterInTheFolderShown) {
    auto& disk = cloud->store();
    const std::string shown = disk.createCatalog(disk.topCatalogID(), "shown").value.catalogID;
    // The session's documents folder differs from the folder shown, so the parent checked at the
    // end tells which of the two the upload used.
    session.setDocCatalogID(disk.createCatalog(disk.topCatalogID(), "documents").value.catalogID);
    writeFile(CloudUploadMusicDocVC::kDocumentStyle, "offline.txt", 10);
    open(CloudUploadMusicDocVC::kDocumentStyle, shown);

    // The network goes away before the file is ticked and uploaded, so clickUpload has to defer
    // the task instead of sending it.
    network->setFlags(0);
    screenDriver.tap(*row(0)->fileSelectedBtn());
    picker->clickUpload();
    // The full local path is the key by which the deferred task is found here and started later.
    const std::string path = (localFolder(CloudUploadMusicDocVC::kDocumentStyle) / "offline.txt").string();
    ASSERT_NE(uploader.taskInfoFromFilePath(path), nullptr) << "deferred";

    network->setFlags(platform::net::kReachabilityFlagReachable);
    // Reachability is restored first. The test then starts the deferred task itself, by path and
    // user id.
    uploader.beginOfflineTask(path, *session.userID());
    // The upload runs on after the call returns, and an empty task list marks its end. Only then
    // is the store searched for the one copy.
    ASSERT_TRUE(pumpUntil([&] { return uploader.uploadTasks().empty(); }));
    const auto stored = disk.contentsNamed("offline.txt");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].parentCatalogID, shown);
}

}  // namespace
}  // namespace velora::app
