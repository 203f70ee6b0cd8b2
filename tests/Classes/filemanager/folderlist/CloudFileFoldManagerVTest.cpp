/*
 * Exercises the folder list on screen against a loopback service: order of rows, paging, row
 * toolbars, deletes, new folders, share links, multi-select, downloads and the album picker. The
 * fixture fills a folder on the service, loads it into the shared tree and stamps fixed times on
 * it; opening a list then shows the tree's content. Taps go through the driver to the list, which
 * calls its owner or sends requests. Results are read from the service's store, the download
 * queue, the recorded owner calls or the visible notices. Requests need the loop pumped, while
 * notices and animations need the driver's clock advanced.
 */
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/cloudtree/OuterChainShareManagement.h"
#include "Classes/filemanager/UIImageYBPrivateFunction.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/uikit/ProgressHUD.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImageRepresentation.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/text/UIPasteboard.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/app/FileManagerLoopbackFixture.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

using S = CloudRequestStyles;

// Compares the encoded pictures and not the pointers, so two separate loads of one image are
// equal. A null on either side gives false, so two missing pictures do not pass as the same.
bool samePicture(const UIImageRef& shown, const UIImageRef& expected) {
    return shown && expected && UIImagePNGRepresentation(shown) == UIImagePNGRepresentation(expected);
}

// Writes down what the list asks of its owner and does nothing else: no reload is started and no
// progress notice is hidden, so a test that needs such an effect brings it about itself. Opened
// items go to one list in call order; mail texts and reload flags are kept apart from them.
class RecordingListOwner : public CloudFileFoldManagerVDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::string> mails;
    std::vector<bool> reloads;
    void CloudFileFoldManagerVReloadData(CloudFileFoldManagerV&, bool wholeTree) override { reloads.push_back(wholeTree); }
    void CloudFileFoldManagerVClickGotoNextFold(CloudFileFoldManagerV&, const std::string& path) override {
        events.push_back("folder " + path);
    }
    void CloudFileFoldManagerVShowBigImage(CloudFileFoldManagerV&, const CloudFileModelRef& file) override {
        events.push_back("picture " + file->fileWebNameString());
    }
    void CloudFileFoldManagerVClickMovieCell(CloudFileFoldManagerV&, const CloudFileModelRef& file) override {
        events.push_back("video " + file->fileWebNameString());
    }
    void CloudFileFoldManagerVClickDocCell(CloudFileFoldManagerV&, const CloudFileModelRef& file) override {
        events.push_back("document " + file->fileWebNameString());
    }
    void CloudFileFoldManagerVGotoSendOutLineMail(CloudFileFoldManagerV&, const std::string& text) override {
        mails.push_back(text);
    }
};

// The top folder holds "A"; A holds the folders "Old" and "New" and the
// files "report.pdf", "photo.jpg", "a.rar" and "song.mp3", newest last.
class CloudFileFoldManagerVTest : public testsupport::FileManagerLoopbackFixture {
protected:
    testsupport::ScreenDriver driver;
    // Connectivity is set by hand through this source, so a test can go offline while the loopback
    // service keeps running.
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network = platform::net::ManualNetworkFlagsSource::install();
    std::shared_ptr<RecordingListOwner> owner = std::make_shared<RecordingListOwner>();
    std::shared_ptr<CloudFileFoldManagerV> list;
    Downloader& downloads = Downloader::sharedDownloaderWithTarget(nullptr);
    std::string a, oldFolder, newFolder, report, photo, rar, song;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        testsupport::MeantClipping::markFileManagerRows(driver.layoutCheck());
        testsupport::MeantClipping::markWidgets(driver.layoutCheck());
        auto& disk = cloud->store();
        const std::string top = disk.topCatalogID();
        a = disk.createCatalog(top, "A").value.catalogID;
        oldFolder = disk.createCatalog(a, "Old").value.catalogID;
        newFolder = disk.createCatalog(a, "New").value.catalogID;
        report = disk.addContent(a, "report.pdf", Bytes{1}).value.contentID;
        photo = disk.addContent(a, "photo.jpg", Bytes{2}).value.contentID;
        rar = disk.addContent(a, "a.rar", Bytes{3}).value.contentID;
        song = disk.addContent(a, "song.mp3", Bytes{4}).value.contentID;
        listTree({a});
        // The stamps go on the tree's models of the folder's content, which are there only after
        // the listing above.
        stamp();
        downloads.reloadDownloadData();
    }
    void TearDown() override {
        // A notice hides after a delay on the clock: no hide is left for the next test.
        driver.advance(2);
        list.reset();
        FileManagerLoopbackFixture::TearDown();
    }

    // Update times that give a known order, whatever second the disk made them in.
    void stamp() {
        auto shown = folderOf(a);
        for (const auto& sub : shown->subFoldArray()) {
            // A year apart, so "New" sorts before "Old" under newest first.
            sub->setFoldUpdateTimeString(sub->foldIDString() == newFolder ? "20130101000000" : "20120101000000");
        }
        const std::vector<std::string> order = {report, photo, rar, song};
        for (const auto& file : shown->subFileArray()) {
            // The place in the order becomes the last digit of the time: report.pdf gets
            // 20130101000000 and song.mp3 20130101000003, so newest first runs song, a.rar, photo,
            // report. A file outside the four would get 4 and count as the newest. One digit is
            // enough for places up to 9.
            const auto at = std::find(order.begin(), order.end(), file->fileIDString()) - order.begin();
            file->setFileUpdateTime("2013010100000" + std::to_string(at));
        }
    }

    // Path and owner are set before the list is shown and refreshed. A root list has the general
    // title and no back button; any other takes its title from the folder. A list opened earlier
    // is released when the member is assigned.
    void open(const std::string& path, bool root = false) {
        list = CloudFileFoldManagerV::create({{0, 0}, {818, 768}}, root);
        list->setFoldPathStr(path);
        list->setDelegate(owner);
        driver.show(list);
        list->refreshUI();
        driver.settle();
    }
    void openA() { open(*tree.getAbsolutePathByFoldID(a)); }
    // Read from the model and not from cells, so rows scrolled out of view are included. Folders
    // come before files, and the position of a name is also its section in the table, because each
    // item is row 0 of a section of its own.
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (const auto& folder : list->foldModel()->subFoldArray()) names.push_back(folder->foldNameString());
        for (const auto& file : list->foldModel()->subFileArray()) names.push_back(file->fileWebNameString());
        return names;
    }
    // In the prepared folder New is 0, Old 1, song.mp3 2, a.rar 3, photo.jpg 4 and report.pdf 5.
    // An unknown name gives the number of items, which is the section of the "more" row when there
    // is one.
    int sectionOf(const std::string& name) {
        const auto names = rowNames();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }
    // The row is scrolled into view first, because a table hands out cells only for visible rows.
    // The result is null when the row is of another cell type. Tables reuse their cells, so a
    // pointer taken before a scroll may come to stand for another item; ask again by name after
    // scrolling.
    template <typename Row>
    std::shared_ptr<Row> row(const std::string& name) {
        const NSIndexPath at(0, sectionOf(name));
        driver.scrollTableToRow(*list->tableView(), at);
        return std::dynamic_pointer_cast<Row>(list->tableView()->cellForRowAtIndexPath(at));
    }
    void tapRow(const std::string& name) {
        driver.scrollTableToRow(*list->tableView(), NSIndexPath(0, sectionOf(name)));
        driver.tapRow(*list->tableView(), NSIndexPath(0, sectionOf(name)));
    }
    // A running total since the service started recording, so tests take it before an action and
    // compare the difference.
    std::size_t sentCount() { return requestsTo(testserver::CloudService::kDevAppPrefix).size(); }
    void goOffline() { network->setFlags(0); }

    CloudFileModelRef fileNamed(const std::string& name) { return fileIn(a, name); }
    using ToolbarButton = const std::shared_ptr<UIButton>& (cloudManagerFileCell::*)() const;
    // Opens the row's toolbar unless it is open, then taps the button.
    void tapInToolbar(const std::string& name, ToolbarButton button) {
        // The number is the section of the open toolbar, or -1 when none is open. The second on
        // the clock lets the opening animation end; a tap during it could find the button not yet
        // usable.
        if (list->cellToolBarShowNum() != sectionOf(name)) {
            driver.tap(*row<cloudManagerFileCell>(name)->moreButton());
            driver.advance(1);
        }
        // The row is looked up afresh, then the member pointer picks the button's getter on it.
        // The outer star turns the returned shared pointer into the view to tap.
        driver.tap(*((*row<cloudManagerFileCell>(name)).*button)());
    }
    void writeLocalCopy(const std::string& name) { FileManagerLoopbackFixture::writeLocalCopy(*fileNamed(name)); }
    std::optional<std::int32_t> queuedType(const std::string& name) {
        return queuedDownloadType(fileNamed(name)->fileIDString());
    }
    // Waits for the download's end, so that it does not run on into the next case or test. A
    // failed ASSERT returns from this helper only.
    void downloaded(const std::string& name) {
        const auto file = fileNamed(name);
        ASSERT_NE(file, nullptr) << name;
        ASSERT_TRUE(downloadEnded(driver, file->fileIDString()));
    }
};

TEST_F(CloudFileFoldManagerVTest, ListsSystemFoldersFirstThenTheNewestAndStoresTheOrder) {
    open(*tree.getFirstFoldPath(), true);
    EXPECT_EQ(list->titleLabel()->text(), "文件管理");
    EXPECT_EQ(list->backButton(), nullptr);
    EXPECT_FALSE(list->addButton()->isHidden());
    const auto& folders = list->foldModel()->subFoldArray();
    // Guards the front and back accesses below, which need a system folder and "A" to be there.
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders.front()->foldIsSystemFold(), "1");
    EXPECT_EQ(folders.back()->foldNameString(), "A") << "the own folder after the system ones";
    auto first = std::dynamic_pointer_cast<CloudManagerFoldCell>(list->tableView()->cellForRowAtIndexPath(NSIndexPath(0, 0)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->foldStyle(), 0) << "a system folder";

    list.reset();
    openA();
    EXPECT_EQ(list->titleLabel()->text(), "A");
    ASSERT_NE(list->backButton(), nullptr);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"New", "Old", "song.mp3", "a.rar", "photo.jpg", "report.pdf"}));
    // Read through the tree and not through the list's model: the service's files were added with
    // report.pdf first, so song.mp3 in front shows that the sorting was written back.
    EXPECT_EQ(folderOf(a)->subFileArray().front()->fileWebNameString(), "song.mp3") << "the order stays in the tree";
    EXPECT_EQ(row<CloudManagerFoldCell>("Old")->foldImageView()->image()->name(), "KarstoManage_defult");

    auto archive = row<cloudManagerFileCell>("a.rar");
    EXPECT_EQ(archive->fileImageView()->image()->name(), "rar");
    EXPECT_FALSE(archive->isHaveDownLoad()) << "kind 4 is not offered for download";
    EXPECT_TRUE(samePicture(row<cloudManagerFileCell>("report.pdf")->fileImageView()->image(),
                            UIImageYBPrivateFunction::imageByName("pdf", "png")));
    EXPECT_EQ(row<cloudManagerFileCell>("song.mp3")->fileImageView()->image()->name(), "CloudFileFoldManagerV_musicDefault");
    EXPECT_TRUE(row<cloudManagerFileCell>("photo.jpg")->isHaveDownLoad());
}

TEST_F(CloudFileFoldManagerVTest, TheMoreRowAsksForOnePageAtATime) {
    // The first three fields set up the folder and the connection; the last two are what must
    // follow: whether the "more" row adds a section to the six items, and how many page requests
    // go out.
    struct Case {
        bool more, online, everLoaded;
        int extraSections;
        std::size_t requests;
    };
    // The row needs both more data and a connection, so the second and third cases keep six
    // sections. The fourth shows the row but sends nothing, because the folder has never been
    // loaded. Only the first has all three conditions and asks, once.
    for (const Case c : {Case{true, true, true, 1, 1}, Case{true, false, true, 0, 0}, Case{false, true, true, 0, 0},
                         Case{true, true, false, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.more << c.online << c.everLoaded);
        network->setFlags(c.online ? std::uint32_t{platform::net::kReachabilityFlagReachable} : 0);
        auto shown = folderOf(a);
        shown->setIsHaveMoreDataToLoad(c.more);
        shown->setIsHaveEverLoadData(c.everLoaded);
        // Taken before the list opens, so a page request sent while opening is counted too.
        const std::size_t before = sentCount();
        openA();
        EXPECT_EQ(list->tableView()->numberOfSections(), 6 + c.extraSections);
        // The items take sections 0 to 5, so the "more" row is section 6. Going there, back to the
        // top and there again shows it twice, and the second showing must not ask again.
        if (c.extraSections) driver.scrollTableToRow(*list->tableView(), NSIndexPath(0, 6));
        driver.scrollTableToRow(*list->tableView(), NSIndexPath(0, 0));
        if (c.extraSections) driver.scrollTableToRow(*list->tableView(), NSIndexPath(0, 6));
        idle();
        EXPECT_EQ(sentCount() - before, c.requests) << "shown twice while the first is out";
        EXPECT_EQ(list->isLoadingNextData(), c.requests == 1);
    }
}

// With the page's reply held, the "more" row shown again asks for nothing
// more, and a delete's busy notice stays until its reply lands.
TEST_F(CloudFileFoldManagerVTest, NothingMoreIsAskedAndTheBusyNoticeStaysWhileARequestIsOut) {
    auto& hold = cloud->replyHold();
    folderOf(a)->setIsHaveMoreDataToLoad(true);
    folderOf(a)->setIsHaveEverLoadData(true);
    hold.hold("getDisk");
    openA();
    driver.scrollTableToRow(*list->tableView(), NSIndexPath(0, 6));
    // The count below is taken only once the service has the page request; taken earlier, that
    // same request would arrive late and look like a second one.
    ASSERT_TRUE(pumpUntil([&] { return hold.holding() == 1; }));
    const std::size_t sent = sentCount();
    for (int shown = 0; shown < 3; ++shown) {
        driver.scrollTableToRow(*list->tableView(), NSIndexPath(0, 0));
        driver.scrollTableToRow(*list->tableView(), NSIndexPath(0, 6));
    }
    driver.settle();
    EXPECT_EQ(sentCount(), sent);
    EXPECT_EQ(hold.holding(), 1);
    EXPECT_TRUE(list->isLoadingNextData());
    hold.release();
    idle();

    // The page is done by now, so the next reply held is the one to the delete.
    hold.hold("mgtVirDirInfo");
    driver.scrollTableToRow(*list->tableView(), NSIndexPath(0, 0));
    driver.tap(*row<cloudManagerFileCell>("a.rar")->moreButton());
    driver.advance(1);
    driver.tap(*row<cloudManagerFileCell>("a.rar")->deleteButton());
    ASSERT_TRUE(pumpUntil([&] { return hold.holding() == 1; }));
    // Other notices here are gone after two seconds on the clock. Five seconds show that this one
    // does not hide by time but waits for its reply.
    driver.advance(5);
    EXPECT_NE(driver.viewWithText("删除中..."), nullptr) << "the notice waits for the reply";
    hold.release();
    idle();
    EXPECT_FALSE(cloud->store().content(rar).has_value());
}

TEST_F(CloudFileFoldManagerVTest, TapsOpenByKindAndPullToRefreshAsksByDepth) {
    openA();
    // Four taps but three events below: a.rar is a kind that opens nothing, so its tap reaches the
    // owner with no call.
    for (const char* name : {"New", "photo.jpg", "report.pdf", "a.rar"}) tapRow(name);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"folder " + *tree.getAbsolutePathByFoldID(newFolder),
                                                       "picture photo.jpg", "document report.pdf"}));

    // Stands in for the pull gesture. The loading state stays until the list is refreshed, which
    // the recording owner does not do, so the test calls refreshUI itself.
    list->refreshViewDidCallBack();
    EXPECT_TRUE(list->refreshView()->isLoading());
    list->refreshUI();
    EXPECT_FALSE(list->refreshView()->isLoading());
    list.reset();
    open(*tree.getFirstFoldPath(), true);
    list->refreshViewDidCallBack();
    EXPECT_EQ(owner->reloads, (std::vector<bool>{false, true})) << "a folder under the top level NO, the top level YES";
}

TEST_F(CloudFileFoldManagerVTest, OneRowToolbarOpensAtATime) {
    openA();
    auto folderRow = row<CloudManagerFoldCell>("Old");
    driver.tap(*folderRow->moreButton());
    driver.advance(1);
    EXPECT_EQ(list->cellToolBarShowNum(), sectionOf("Old"));
    auto fileRow = row<cloudManagerFileCell>("song.mp3");
    driver.tap(*fileRow->moreButton());
    // The clock has not moved since the tap on song.mp3, so its toolbar is still opening when this
    // second request comes.
    driver.tap(*row<cloudManagerFileCell>("photo.jpg")->moreButton());
    EXPECT_EQ(list->cellToolBarShowNum(), sectionOf("song.mp3")) << "a second request during the animation is ignored";
    driver.advance(1);
    // Fetched again, since the scrolling in between may have given the earlier cell to another
    // item.
    folderRow = row<CloudManagerFoldCell>("Old");
    EXPECT_FALSE(folderRow->shareButton()->isEnabled()) << "the other toolbar closed";
    EXPECT_TRUE(row<cloudManagerFileCell>("song.mp3")->shareButton()->isEnabled());
}

TEST_F(CloudFileFoldManagerVTest, RowDeletesGoWithoutAQuestionAndOfflineNothingIsSent) {
    openA();
    driver.tap(*row<cloudManagerFileCell>("a.rar")->moreButton());
    driver.advance(1);
    driver.tap(*row<cloudManagerFileCell>("a.rar")->deleteButton());
    EXPECT_NE(driver.viewWithText("删除中..."), nullptr);
    idle();
    EXPECT_FALSE(cloud->store().content(rar).has_value());
    EXPECT_EQ(list->cellToolBarShowNum(), -1);

    goOffline();
    const std::size_t before = sentCount();
    list->CloudManagerFoldCellClickDel(*row<CloudManagerFoldCell>("Old"));
    EXPECT_NE(driver.viewWithText(CloudFileFoldManagerV::kOffline), nullptr);
    // Gives a request sent by mistake the time to arrive before the count is compared.
    idle();
    EXPECT_EQ(sentCount(), before);
    EXPECT_TRUE(cloud->store().catalog(oldFolder).has_value());
}

TEST_F(CloudFileFoldManagerVTest, NewFolderNamesAreCheckedAndReturnCreatesAsConfirm) {
    openA();
    driver.tap(*list->addButton());
    ASSERT_EQ(list->addView()->superview().get(), list.get());
    driver.tap(*list->addView()->newFolderButton());
    EXPECT_EQ(list->addView()->superview(), nullptr);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    driver.pressAlertButton("确认");
    EXPECT_NE(driver.viewWithText("创建失败，新建文件夹名字不能为空"), nullptr);

    const std::size_t before = sentCount();
    // The add view is gone after its first use, so the dialog is opened through the delegate call
    // its button would make.
    list->CloudFFMAddVDelegateClickCreateFold(*list->addView());
    driver.typeInto(*list->newFoldField(), "Old");
    driver.pressAlertButton("确认");
    EXPECT_NE(driver.viewWithText("创建失败，已存在该名称文件夹"), nullptr);
    EXPECT_EQ(sentCount(), before);

    list->CloudFFMAddVDelegateClickCreateFold(*list->addView());
    // The check for an existing name is exact: "Old" was refused above without a request, while
    // "old" passes and is left to the service.
    driver.typeInto(*list->newFoldField(), "old");
    driver.pressReturn();
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    idle();
    EXPECT_EQ(sentCount(), before + 1) << "a name differing in case only is sent";
    EXPECT_EQ(folderOf(a)->subFoldArray().size(), 3u) << "the service made it";
}

TEST_F(CloudFileFoldManagerVTest, AShareLinkComesAsASheetThatCopiesTheAddress) {
    openA();
    list->cloudManagerFileCellClickShareBtn(*row<cloudManagerFileCell>("report.pdf"));
    ASSERT_TRUE(pumpUntil([] { return !UIActionSheet::visibleSheets().empty(); }));
    const std::string text = list->outLineString();
    // With position 0 as its start, rfind can match only at the very beginning, so this asks
    // whether the text starts with the share wording.
    EXPECT_EQ(text.rfind(CloudFileFoldManagerV::kShareTextFormat, 0), 0u);
    driver.pressSheetButton("邮件外链分享");
    EXPECT_EQ(owner->mails, (std::vector<std::string>{text}));

    // Hands the list a reply directly, so the address to be copied is known in advance.
    list->setOuterChainValue(Dict::make({{OuterChainShareManagement::kFileAddressKey, "http://x/1"}}), 0);
    driver.pressSheetButton("复制外链地址");
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "http://x/1");
    driver.pressAlertButton("确定");
    driver.advance(1);

    // An empty dictionary has no address in it, so no sheet opens and the failure notice appears.
    list->setOuterChainValue(Dict::make(), 0);
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
    ASSERT_NE(YBProgressShow::defaultProgress().progressHUD(), nullptr);
    EXPECT_EQ(YBProgressShow::defaultProgress().progressHUD()->labelText(), "获取外链失败") << "a reply without an address";
}

TEST_F(CloudFileFoldManagerVTest, MultiSelectCountsTicksAndDeletesThemInOneRequest) {
    openA();
    driver.tap(*list->editButton());
    driver.advance(1);
    EXPECT_TRUE(list->isEditing());
    EXPECT_EQ(list->editToolBar()->frame().origin.y, CloudFileFoldManagerV::kEditToolBarShownY);
    EXPECT_FALSE(list->addButton()->isEnabled());
    EXPECT_FALSE(list->editShareButton()->isEnabled());

    tapRow("Old");
    EXPECT_FALSE(list->editDownloadButton()->isEnabled()) << "a folder cannot be downloaded";
    tapRow("song.mp3");
    EXPECT_EQ(list->titleLabel()->text(), "选中2个文件");
    // The second tap on the folder takes its tick away, leaving only song.mp3, and the download
    // button comes back.
    tapRow("Old");
    EXPECT_TRUE(list->editDownloadButton()->isEnabled());
    tapRow("New");

    // A refresh that shifts the rows keeps the ticks on their items.
    folderOf(a)->subFileArray().erase(folderOf(a)->subFileArray().begin() + 1);
    list->refreshUI();
    // The sections come in ascending order, New at 0 before song.mp3 at 2, although song.mp3 was
    // ticked first.
    EXPECT_EQ(list->selectedSections(), (std::vector<int>{sectionOf("New"), sectionOf("song.mp3")}));

    driver.tap(*list->editDeleteButton());
    driver.pressAlertButton("确认");
    idle();
    YBProgressShow::defaultProgress().hide();  // the owner's part
    driver.advance(1);
    EXPECT_FALSE(cloud->store().content(song).has_value());
    EXPECT_FALSE(cloud->store().catalog(newFolder).has_value());
    // photo.jpg was not ticked, so the batch must leave it alone.
    EXPECT_TRUE(cloud->store().content(photo).has_value());
    EXPECT_TRUE(list->selectedSections().empty());
    EXPECT_TRUE(list->isEditing()) << "the mode stays";

    driver.tap(*list->editButton());
    driver.advance(1);
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(list->editToolBar()->frame().origin.y, CloudFileFoldManagerV::kEditToolBarHiddenY);
}

// Music and documents with a copy on the device ask before it is
// overwritten; pictures and videos go at once; each goes with the transfer
// type of its kind.
TEST_F(CloudFileFoldManagerVTest, ARowDownloadAsksBeforeOverwritingAndTypesByKind) {
    cloud->store().addContent(a, "clip.mov", Bytes{5});
    // The tree learns of the added clip only from a new listing; without it the clip would have no
    // row and no model to write a local copy for.
    run(S::kFoldStruct, {{"catalogID", a}});
    // All four files get a local copy, so whether the list asks depends on the kind alone.
    for (const char* name : {"song.mp3", "report.pdf", "photo.jpg", "clip.mov"}) writeLocalCopy(name);
    openA();
    const struct {
        const char* name;
        bool asks;
        std::int32_t type;
    } cases[] = {{"song.mp3", true, TransferTypeMusic},
                 {"report.pdf", true, TransferTypeDocument},
                 {"clip.mov", false, TransferTypeVideo},
                 {"photo.jpg", false, TransferTypePhoto}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tapInToolbar(c.name, &cloudManagerFileCell::downloadButton);
        if (c.asks) {
            ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
            EXPECT_EQ(UIAlertView::visibleAlerts()[0]->title(), "本地已经存在是否覆盖");
            driver.pressAlertButton("取消");
            EXPECT_EQ(queuedType(c.name), std::nullopt) << "取消 queues nothing";
            // The alert was cancelled, so the download has to be asked for again; the helper taps
            // straight away if the toolbar is still open.
            tapInToolbar(c.name, &cloudManagerFileCell::downloadButton);
            driver.pressAlertButton("下载");
        }
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        EXPECT_NE(driver.viewWithText(CloudFileFoldManagerV::kQueued), nullptr);
        EXPECT_EQ(queuedType(c.name), c.type);
        downloaded(c.name);
        // Lets the queued notice hide, so that the next round finds its own notice and not this
        // one.
        driver.advance(2);
    }
}

// A file whose download runs is kept, whether deleted from its row or in a
// batch; the batch is refused whole and keeps its ticks.
TEST_F(CloudFileFoldManagerVTest, AFileThatIsDownloadingIsNotDeleted) {
    // With the download held on the service it cannot finish before the deletes are tried; it goes
    // on only after releaseDownloads.
    cloud->holdDownloadsAfter(0);
    openA();
    tapInToolbar("report.pdf", &cloudManagerFileCell::downloadButton);
    ASSERT_TRUE(testsupport::ClockedPump::until(driver, [&] { return downloads.contentStaticOfContentID(report) == 1; }));
    driver.advance(2);
    // Taken after the download has started, so its own requests are not counted against the
    // deletes.
    const std::size_t before = sentCount();
    tapInToolbar("report.pdf", &cloudManagerFileCell::deleteButton);
    EXPECT_NE(driver.viewWithText("删除失败，该文件正在下载队列中"), nullptr);
    driver.advance(2);

    driver.tap(*list->editButton());
    tapRow("song.mp3");
    tapRow("report.pdf");
    driver.tap(*list->editDeleteButton());
    driver.pressAlertButton("确认");
    EXPECT_NE(driver.viewWithText("删除失败，存在文件在下载队列中"), nullptr);
    EXPECT_EQ(list->selectedSections().size(), 2u);
    // Waits before counting, so a delete request sent in spite of the notice would show up in the
    // comparison.
    idle();
    EXPECT_EQ(sentCount(), before) << "nothing asked of the service";
    EXPECT_TRUE(cloud->store().content(song).has_value());
    // The release has to come first, because the wait that follows would otherwise never see the
    // download end.
    cloud->releaseDownloads();
    downloaded("report.pdf");
}

// A ticked file goes with the type of its kind and no question, even over
// a local copy; the mode stays with nothing ticked, and the title, toolbar
// and rows say so.
TEST_F(CloudFileFoldManagerVTest, ABatchDownloadQueuesTheTickedFilesAndLeavesNothingTicked) {
    writeLocalCopy("song.mp3");
    openA();
    driver.tap(*list->editButton());
    tapRow("song.mp3");
    ASSERT_EQ(list->titleLabel()->text(), "选中1个文件");
    driver.tap(*list->editDownloadButton());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_NE(driver.viewWithText(CloudFileFoldManagerV::kQueued), nullptr);
    EXPECT_EQ(queuedType("song.mp3"), TransferTypeMusic);
    EXPECT_EQ(queuedType("report.pdf"), std::nullopt);

    EXPECT_TRUE(list->isEditing());
    EXPECT_TRUE(list->selectedSections().empty());
    // With no tick left the title goes back from the count to the folder's name.
    EXPECT_EQ(list->titleLabel()->text(), "A");
    for (const auto& button : {list->editDownloadButton(), list->editShareButton(), list->editDeleteButton()}) {
        EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_FALSE(row<cloudManagerFileCell>("song.mp3")->cellIsSelected());
    downloaded("song.mp3");
}

TEST_F(CloudFileFoldManagerVTest, MultiSelectIsRefusedWhereOnlySystemFoldersAre) {
    auto root = tree.getFoldModelByFoldPath(*tree.getFirstFoldPath());
    // A reference into the tree, so erasing here changes the folder the list will read. It has to
    // happen before the list is opened, leaving only system folders and no files to show.
    auto& folders = root->subFoldArray();
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [](const CloudFoldModelRef& f) { return f->foldIsSystemFold() != "1"; }),
                  folders.end());
    root->subFileArray().clear();
    open(*tree.getFirstFoldPath(), true);
    driver.tap(*list->editButton());
    EXPECT_FALSE(list->isEditing());
    EXPECT_NE(driver.viewWithText("没有文件可供多选"), nullptr);
}

TEST_F(CloudFileFoldManagerVTest, BatchShareCopiesTheAddressesJoinedByCrLf) {
    openA();
    driver.tap(*list->editButton());
    tapRow("report.pdf");
    tapRow("photo.jpg");
    // Two replies are handed over as if the service had answered for the ticked files. The copied
    // text keeps the order of this array, with CR LF between the addresses and none after the
    // last.
    list->setOuterChainBatchValue(Array::make({Value(Dict::make({{OuterChainShareManagement::kFileAddressKey, "http://x/1"}})),
                                               Value(Dict::make({{OuterChainShareManagement::kFileAddressKey, "http://x/2"}}))}));
    driver.pressSheetButton("复制外链地址");
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "http://x/1\r\nhttp://x/2");
    driver.pressAlertButton("确定");
    EXPECT_FALSE(list->isEditing()) << "the sheet leaves the mode";
}

TEST_F(CloudFileFoldManagerVTest, ThePictureButtonOpensTheAlbumPickerForTheFolder) {
    openA();
    driver.tap(*list->addButton());
    driver.tap(*list->addView()->pictureButton());
    EXPECT_EQ(list->addView()->superview(), nullptr);
    ASSERT_NE(list->uploadPopover(), nullptr);
    EXPECT_TRUE(list->uploadPopover()->isPopoverVisible());
    EXPECT_EQ(list->uploadPopover()->popoverContentSize(), (CGSize{320, 480}));
    // The popover holds a navigation controller with the picker on top of it, so the picker is
    // reached in two casts, each of which gives null for another type.
    const auto navigation = std::dynamic_pointer_cast<UINavigationController>(list->uploadPopover()->contentViewController());
    ASSERT_NE(navigation, nullptr);
    const auto picker = std::dynamic_pointer_cast<ApAlbumPickerController>(navigation->topViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->parentFoldID(), a);
    // The popover is closed by this notification and not by a direct call, so posting it is enough
    // to end the picking.
    NotificationCenter::defaultCenter().post("UpDownloaderImageFinish");
    driver.settle();
    EXPECT_FALSE(list->uploadPopover()->isPopoverVisible());
}

}  // namespace
}  // namespace velora::app
