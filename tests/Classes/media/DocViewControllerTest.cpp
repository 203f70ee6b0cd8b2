#include "Classes/media/DocViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "Classes/media/DetailListSupport.h"
#include "Classes/media/DocDetailViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIWindow.h"
#include "support/app/DocumentScreenFixture.h"
#include "support/graphics/ReferenceImage.h"
#include "support/documents/TestDocuments.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

class DocViewControllerTest : public testsupport::DocumentScreenFixture<DocViewController> {
protected:
    void SetUp() override {
        DocumentScreenFixture::SetUp();
        session.setDocCatalogID(cloud->store().systemCatalogID("00019700101000000043"));
    }
    std::string seedCloud(const std::string& name, Bytes bytes = Bytes(100, 7)) {
        return cloud->store().addContent(session.docCatalogID().value_or(""), name, std::move(bytes)).value.contentID;
    }
    void seedCloudCount(int count) {
        for (int i = 0; i < count; ++i) seedCloud("doc" + std::to_string(100 + i) + ".pdf");
    }
    void showLocal() {
        screen->touchDownAtSegmentIndex(1);
        screenDriver.settle();
    }
    CGFloat height(int row) { return *screen->tableViewHeightForRowAtIndexPath(*screen->docTableView(), NSIndexPath(row, 0)); }
    std::shared_ptr<DocTabelCell> cell(int row) {
        screenDriver.scrollTableToRow(*screen->docTableView(), NSIndexPath(row, 0));
        return std::dynamic_pointer_cast<DocTabelCell>(screen->docTableView()->cellForRowAtIndexPath(NSIndexPath(row, 0)));
    }
    void tapRow(int row) { screenDriver.tapRow(*screen->docTableView(), NSIndexPath(row, 0)); }
    void toggle(int row) {
        screenDriver.tap(*cell(row)->showActionBtn);
        screenDriver.clock().advance(seconds(0.7));
        screenDriver.settle();
    }
    static std::shared_ptr<UIButton> tagged(int tag) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setTag(tag);
        return button;
    }
    int cloudRowOf(const std::string& contentID) {
        for (std::size_t i = 0; i < screen->wordArray()->size(); ++i) {
            if (screen->wordArray()->get(i).objectAs<ContentModel>()->contentID() == contentID) return static_cast<int>(i);
        }
        return -1;
    }
};

// 20 items give a "more" row that asks 21-40; its empty reply drops the row.
TEST_F(DocViewControllerTest, AFullPageKeepsAMoreRowUntilAnEmptyPage) {
    seedCloudCount(20);
    open();
    ASSERT_EQ(rows(), 21);
    EXPECT_EQ(cell(20)->title_->text(), DocViewController::kMoreText);
    EXPECT_TRUE(cell(20)->showActionBtn->isHidden());
    EXPECT_TRUE(cell(20)->image_->isHidden());
    tapRow(20);
    ASSERT_TRUE(pump([&] { return screen->starPage() == "21" && listSettled(); }));
    EXPECT_EQ(rows(), 20);
    EXPECT_FALSE(screen->ishasMore());
    // The reused "more" row shows a file again.
    EXPECT_FALSE(cell(19)->showActionBtn->isHidden());
}

TEST_F(DocViewControllerTest, AShortPageHasNoMoreRowAndPagesAppend) {
    seedCloudCount(19);
    open();
    EXPECT_EQ(rows(), 19);
    seedCloudCount(6);
    screen->touchDownAtSegmentIndex(0);
    ASSERT_TRUE(pump([&] { return listSettled() && rows() == 21; }));
    tapRow(20);
    ASSERT_TRUE(pump([&] { return listSettled() && rows() == 25; }));
    EXPECT_EQ(screen->wordArray()->size(), 25u);
}

TEST_F(DocViewControllerTest, AFailedReplyAlertsAndKeepsTheRows) {
    seedCloudCount(3);
    open();
    cloud->listReplies().failNext(testserver::TransferFaults::kFaultCode);
    screen->getCloudFile();
    ASSERT_TRUE(pump([&] { return listSettled(); }));
    EXPECT_EQ(latestAlertMessage(), DetailListSupport::kListFailedText);
    EXPECT_EQ(rows(), 3);
    testsupport::dismissVisibleAlerts();
    screen->setContentValue(nullptr, 1);
    EXPECT_EQ(latestAlertMessage(), DetailListSupport::kListFailedText);
    EXPECT_EQ(rows(), 3);
    testsupport::dismissVisibleAlerts();
    // A list request the adapter answered itself gives the touches back.
    UIApplication::sharedApplication().windows().front()->setUserInteractionEnabled(false);
    screen->contentRequestEndedWithoutValue(200000503);
    EXPECT_TRUE(listSettled());
    EXPECT_EQ(rows(), 3);
}

// Temporary names stay unlisted; an empty list shows its picture; without
// network the local rows stay under the no-network picture.
TEST_F(DocViewControllerTest, LocalListSkipsTemporaryFilesAndSurvivesNoNetwork) {
    open();
    EXPECT_FALSE(screen->docImage()->isHidden());
    // The upload shortcut of the empty cloud list opens the local list.
    writeLocal("report.doc.temp");
    writeLocal("temp");
    screen->fastUpload();
    screenDriver.settle();
    EXPECT_TRUE(screen->isNatureFile());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(screen->docImage()->image()->name(), UIImage::imageNamed("fileDefaultLoc.png")->name());
    EXPECT_TRUE(screen->segmentedCtrlView()->buttons()[1]->isSelected());

    writeLocal("notes.txt");
    showLocal();
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(screen->docImage()->isHidden());

    network->setFlags(0);
    screen->touchDownAtSegmentIndex(0);
    screenDriver.settle();
    EXPECT_TRUE(screen->isNatureFile());
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(screen->noNetImage()->isHidden());
    network->setFlags(platform::net::kReachabilityFlagReachable);
}

// A tap opens the viewer with the row's address and name.
TEST_F(DocViewControllerTest, RowsOpenInTheViewer) {
    // A real PDF: a damaged one would fail and retitle the viewer.
    seedCloud("报告.pdf", testsupport::TestDocuments::pdf({"报告"}));
    writeLocal("notes.txt");
    open();
    openRow(0);
    auto viewer = std::dynamic_pointer_cast<DocDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->title(), "报告.pdf");
    EXPECT_FALSE(viewer->isLocalFile());
    EXPECT_EQ(viewer->docURL(), screen->wordArray()->get(0).objectAs<ContentModel>()->presentURL());
    navigation->popViewControllerAnimated(false);
    screenDriver.settle();

    showLocal();
    openRow(0);
    viewer = std::dynamic_pointer_cast<DocDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isLocalFile());
    EXPECT_EQ(viewer->docURL(), docFolder() + "/notes.txt");
    EXPECT_EQ(viewer->title(), "notes.txt");
}

// One strip open at a time; the cloud strip has the share button and its
// buttons at x 20 and 250, the local one none and x 35 and 220.
TEST_F(DocViewControllerTest, TheActionStripOpensOneRowAtATime) {
    seedCloud("a.pdf");
    seedCloud("b.doc");
    open();
    toggle(0);
    EXPECT_EQ(height(0), DocTabelCell::kOpenRowHeight);
    EXPECT_FALSE(cell(0)->shareOutsideBtn->isHidden());
    EXPECT_EQ(cell(0)->downloadBtn->frame().origin.x, 20);
    EXPECT_EQ(cell(0)->deleteBtn->frame().origin.x, 250);

    toggle(1);
    EXPECT_EQ(height(0), DocTabelCell::kRowHeight);
    EXPECT_EQ(height(1), DocTabelCell::kOpenRowHeight);
    toggle(1);
    EXPECT_EQ(height(1), DocTabelCell::kRowHeight);

    // A second tap within 0.6 s finds the table not taking touches.
    screenDriver.tap(*cell(0)->showActionBtn);
    EXPECT_FALSE(screen->docTableView()->isUserInteractionEnabled());
    screenDriver.clock().advance(seconds(0.7));
    screenDriver.settle();
    EXPECT_TRUE(screen->docTableView()->isUserInteractionEnabled());

    writeLocal("c.txt");
    showLocal();
    toggle(0);
    EXPECT_TRUE(cell(0)->shareOutsideBtn->isHidden());
    EXPECT_FALSE(cell(0)->downloadBtn->isHidden());
    EXPECT_EQ(cell(0)->downloadBtn->frame().origin.x, 35);
    EXPECT_EQ(cell(0)->deleteBtn->frame().origin.x, 220);
}

// A confirmed local delete removes the file it asked about even when the
// rows moved meanwhile; cancel keeps everything.
TEST_F(DocViewControllerTest, LocalDeleteRemovesTheConfirmedFile) {
    writeLocal("b.doc");
    writeLocal("c.doc");
    open();
    showLocal();
    const std::string asked = screen->fileList()[0];
    screen->deleteFile(*tagged(1000));
    screenDriver.pressAlertButton(DetailListSupport::kCancelTitle);
    EXPECT_EQ(rows(), 2);

    screen->deleteFile(*tagged(1000));
    EXPECT_EQ(latestAlertMessage(), DocViewController::kDeleteText);
    writeLocal("a.doc");
    showLocal();
    screenDriver.pressAlertButton(DetailListSupport::kOkTitle);
    EXPECT_FALSE(std::filesystem::exists(docFolder() + "/" + asked));
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(screen->isShowBtn());
}

// A cloud delete shows the first page again; a refusal changes nothing.
TEST_F(DocViewControllerTest, CloudDeleteAsksTheFirstPageAgain) {
    seedCloud("a.pdf");
    const std::string doomed = seedCloud("b.pdf");
    open();
    screen->deleteFile(*tagged(1000 + cloudRowOf(doomed)));
    screenDriver.pressAlertButton(DetailListSupport::kOkTitle);
    ASSERT_TRUE(pump([&] { return screen->wordArray()->size() == 1 && listSettled(); }));
    EXPECT_EQ(cloudRowOf(doomed), -1);
    EXPECT_EQ(screen->starPage(), "1");

    screen->setCatalogValue(Array::make({Value("1")}), DocViewController::kDeleteReplyType);
    EXPECT_EQ(rows(), 1);
}

// Downloads land in the document folder under a name that cannot leave
// it; an existing file is asked about first.
TEST_F(DocViewControllerTest, DownloadsStayInTheFolderAndAskBeforeOverwriting) {
    const std::string hostile = seedCloud("../../x.doc");
    const std::string plain = seedCloud("report.doc");
    open();
    cloud->holdDownloadsAfter(0);
    for (const std::string& id : {hostile, plain}) screen->downLoadFile(*tagged(6000 + cloudRowOf(id)));
    for (const std::string& id : {hostile, plain}) {
        auto info = downloader.downloadInfoForContentID(id);
        auto task = downloader.taskFromContentID(id);
        const std::string saved = info ? info->savedPath() : (task ? task->savedPath() : "");
        EXPECT_TRUE(FileManager::isInside(docFolder(), saved)) << saved;
    }
    cloud->releaseDownloads();

    writeLocal("report.doc");
    screen->downLoadFile(*tagged(6000 + cloudRowOf(plain)));
    EXPECT_EQ(latestAlertMessage(), DocViewController::kOverwriteText);
    screenDriver.pressAlertButton(DetailListSupport::kCancelTitle);
    EXPECT_FALSE(screen->isHUDShown());
}

// The upload copy keeps the lower-cased suffix; a name without "." gets none.
TEST_F(DocViewControllerTest, UploadCopiesAreNamedBySecondRowAndSuffix) {
    open();
    const Bytes data(8, 2);
    const auto copy = screen->writeToLocal(data, 3, "doc", "Report.DOC");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(std::regex_match(std::filesystem::path(*copy).filename().string(),
                                 std::regex(R"(Report\.DOC_\d{14}3\.doc)")));
    const auto bare = screen->writeToLocal(data, 0, "", "README");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(std::regex_match(std::filesystem::path(*bare).filename().string(), std::regex(R"(README_\d{14}0)")));

    writeLocal("Report.DOC");
    showLocal();
    screen->downLoadFile(*tagged(6000));
    EXPECT_TRUE(!uploader.uploadTasks().empty() || !uploader.uploadInfos().empty() ||
                !uploader.finishedTaskInfos().empty());
}

// Two taps on one row's upload within a second: two copies, each sent
// whole; no copy a task is sending is removed, none goes as an empty file.
TEST_F(DocViewControllerTest, UploadingOneRowTwiceInASecondSendsBothCopiesWhole) {
    open();
    writeLocal("Report.doc");
    showLocal();
    screen->downLoadFile(*tagged(6000));
    screen->downLoadFile(*tagged(6000));
    ASSERT_TRUE(pump([&] {
        return uploader.uploadInfos().empty() && uploader.uploadTasks().empty() && uploader.finishedTaskCount() == 2;
    }));
    const auto stored = cloud->store().contentsNamed("Report.doc");
    ASSERT_FALSE(stored.empty());
    for (const auto& content : stored) EXPECT_EQ(*content.bytes, Bytes(10, 1));
    std::set<std::string> sent;
    for (const auto& record : uploader.finishedTaskInfos()) sent.insert(record->saveFilePath());
    EXPECT_EQ(sent.size(), 2u) << "each copy went once";
}

TEST_F(DocViewControllerTest, IconsComeFromPlainSuffixesOnly) {
    EXPECT_EQ(DocViewController::selectIcon("pdf")->name(), UIImage::imageNamed("pdf")->name());
    for (const char* suffix : {"", "../png", "nosuchkind"}) {
        EXPECT_EQ(DocViewController::selectIcon(suffix)->name(), UIImage::imageNamed(DocViewController::kDefaultIcon)->name()) << suffix;
    }
}

// The transfer popover opens on the master list's notice while shown.
TEST_F(DocViewControllerTest, ObserversLiveWhileTheScreenIsShown) {
    open();
    NotificationCenter::defaultCenter().post("RootViewPopViewNotification");
    screenDriver.settle();
    ASSERT_TRUE(screen->upDownloadPopover());
    EXPECT_TRUE(screen->upDownloadPopover()->isPopoverVisible());
    EXPECT_TRUE(session.rootPopNotification());
}

}  // namespace
}  // namespace velora::app

namespace velora::app {
namespace {

// The documents list as the screen draws it: kinds of documents, an open
// strip and the "more" row.
TEST_F(DocViewControllerTest, TheListMatchesItsReviewedPicture) {
    for (const char* name : {"年度报告.pdf", "会议纪要.doc", "预算表.xls", "产品介绍.ppt", "说明.txt", "网页.html"}) seedCloud(name);
    for (int i = 0; i < 14; ++i) seedCloud("资料 " + std::to_string(i + 1) + ".docx");
    open();
    toggle(1);
    ASSERT_TRUE(screen->isShowBtn());
    testsupport::ReferenceImage::expectMatches(*ScreenSnapshot::image(),
                                               testsupport::ReferenceImage::beside("Classes/media", "documents.png"), 3);
}

}  // namespace
}  // namespace velora::app
