/*
 * Tests the picker in which the user chooses a target folder for moved files and folders. open
 * hands it the start path and the moved ids and makes it the root of a navigation controller;
 * tapping a folder row then shows a deeper level. Moving here either sends a request or closes at
 * once, and the outcome is read from the recording owner, the service's store, the request count
 * and the local tree. Requests finish later, so tests that send one pump until the owner has been
 * told before they check the result.
 */
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldVC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/filemanager/movepicker/cloudManagerRemFoldCell.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/FileManagerLoopbackFixture.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

using S = CloudRequestStyles;

// The closed count rises after a successful move, after a failed one and when nothing had to move.
// It shows that the picker is done, not that anything was moved.
class RecordingMoveOwner : public CloudManagerRemFileFoldVCDelegate {
public:
    int closed = 0;
    int cancelled = 0;
    void CloudManagerRemFileFoldVCDelegateClickRemoveHere(CloudManagerRemFileFoldVC&) override { ++closed; }
    void CloudManagerRemFileFoldVCDelegateClickCancel(CloudManagerRemFileFoldVC&) override { ++cancelled; }
};

// Keeps the order of the folders, so that a name's position is also its row.
std::vector<std::string> namesOf(const std::vector<CloudFoldModelRef>& folders) {
    std::vector<std::string> names;
    for (const auto& folder : folders) names.push_back(folder->foldNameString());
    return names;
}

// A top folder holding the folders "A" (with "A1" and the files f1, f2),
// "B" (with the file g) and "X", below the service's system folders.
class CloudManagerRemFileFoldVCTest : public testsupport::FileManagerLoopbackFixture {
protected:
    testsupport::ScreenDriver driver;
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network = platform::net::ManualNetworkFlagsSource::install();
    std::shared_ptr<RecordingMoveOwner> owner = std::make_shared<RecordingMoveOwner>();
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<CloudManagerRemFileFoldVC> picker;
    std::string a, a1, b, x, f1, f2, g;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        auto& disk = cloud->store();
        const std::string top = disk.topCatalogID();
        a = disk.createCatalog(top, "A").value.catalogID;
        a1 = disk.createCatalog(a, "A1").value.catalogID;
        b = disk.createCatalog(top, "B").value.catalogID;
        x = disk.createCatalog(top, "X").value.catalogID;
        f1 = disk.addContent(a, "f1.txt", Bytes{1}).value.contentID;
        f2 = disk.addContent(a, "f2.txt", Bytes{2}).value.contentID;
        g = disk.addContent(b, "g.txt", Bytes{3}).value.contentID;
        listTree({a, b});
        // The times are a year apart, so newest first has one clear answer: B before A, the
        // reverse of the order in which they were created.
        folderOf(a)->setFoldCreateTimeString("20120101000000");
        folderOf(b)->setFoldCreateTimeString("20130101000000");
    }
    void TearDown() override {
        picker.reset();
        navigation.reset();
        FileManagerLoopbackFixture::TearDown();
    }

    void open(std::vector<std::string> files, std::vector<std::string> folds) {
        picker = CloudManagerRemFileFoldVC::create();
        picker->setFoldPathString(*tree.getFirstFoldPath());
        picker->setFilesArray(std::move(files));
        picker->setFoldsArray(std::move(folds));
        picker->setDelegate(owner);
        navigation = std::make_shared<UINavigationController>(picker);
        driver.keyWindow()->setRootViewController(navigation);
        // Comes after the path and the moved ids are set, because both decide which folders the
        // level lists.
        picker->refreshUI();
        driver.settle();
    }
    // Gives null when the top controller is not a picker level.
    std::shared_ptr<CloudManagerRemFileFoldVC> shownLevel() const {
        return std::dynamic_pointer_cast<CloudManagerRemFileFoldVC>(navigation->topViewController());
    }
    // Taps the folder row with that name on the shown level.
    void enter(const std::string& name) {
        auto level = shownLevel()->remFileFoldV();
        const auto names = namesOf(level->listedFolders());
        const auto at = std::find(names.begin(), names.end(), name);
        // A failed ASSERT leaves only this helper, so the calling test continues on the level it
        // was on.
        ASSERT_NE(at, names.end()) << name;
        driver.tapRow(*level->tableView(), NSIndexPath(0, static_cast<int>(at - names.begin())));
        driver.advance(0.5);
    }
    // Setting up and entering folders may send requests too, so tests compare this count before
    // and after a step rather than with a fixed number.
    std::size_t sentCount() { return requestsTo(testserver::CloudService::kDevAppPrefix).size(); }
};

TEST_F(CloudManagerRemFileFoldVCTest, LevelsHideTheMovedFoldersAndPutSystemFoldersFirst) {
    // X lies at the top and A1 inside A, so hiding is checked on two levels.
    open({}, {x, a1});
    auto top = shownLevel()->remFileFoldV();
    EXPECT_EQ(top->titleLabel()->text(), "云端文件");
    EXPECT_EQ(top->backButton()->superview(), nullptr);
    const auto listed = top->listedFolders();
    // Guards the index below, which counts back from the end, and leaves room for a system folder
    // ahead of B and A.
    ASSERT_GE(listed.size(), 3u);
    const auto names = namesOf(listed);
    EXPECT_EQ(std::count(names.begin(), names.end(), "X"), 0) << "a moved folder is not a target";
    EXPECT_EQ(names[names.size() - 2], "B") << "the newest own folder first";
    EXPECT_EQ(names.back(), "A");
    EXPECT_EQ(listed.front()->foldIsSystemFold(), "1");
    EXPECT_EQ(tree.getFoldModelByFoldPath(*tree.getFirstFoldPath())->subFoldArray().size(), listed.size() + 1)
        << "the tree keeps the hidden folder";

    // The table gives a cell only for a row on screen, so the last row is scrolled into view
    // before it is asked for.
    driver.scrollTableToRow(*top->tableView(), NSIndexPath(0, static_cast<int>(listed.size()) - 1));
    const auto row = std::dynamic_pointer_cast<cloudManagerRemFoldCell>(
        top->tableView()->cellForRowAtIndexPath(NSIndexPath(0, static_cast<int>(listed.size()) - 1)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->lblFoldName()->text(), "A");
    EXPECT_EQ(row->foldImageView()->image()->name(), "CloudFileFoldManagerV_MyCreateFold");

    enter("A");
    auto deeper = shownLevel()->remFileFoldV();
    // The deeper level has a view of its own. Going back must show the first view again, not a
    // rebuilt one.
    ASSERT_NE(deeper, top);
    EXPECT_EQ(deeper->titleLabel()->text(), "A");
    EXPECT_NE(deeper->backButton()->superview(), nullptr);
    EXPECT_TRUE(deeper->listedFolders().empty()) << "A1 is moved too";
    EXPECT_EQ(deeper->foldPathString(), *tree.getAbsolutePathByFoldID(a));

    driver.tap(*deeper->backButton());
    driver.advance(0.5);
    EXPECT_EQ(shownLevel()->remFileFoldV(), top);
    driver.tap(*top->cancelButton());
    EXPECT_EQ(owner->cancelled, 1);
    EXPECT_EQ(owner->closed, 0);
}

TEST_F(CloudManagerRemFileFoldVCTest, ItemsAlreadyInTheTargetCloseWithoutARequest) {
    open({f1, f2}, {});
    enter("A");
    // Taken after entering A, so that a request sent by opening the folder is not counted as part
    // of the move.
    const std::size_t before = sentCount();
    driver.tap(*shownLevel()->remFileFoldV()->moveHereButton());
    EXPECT_NE(driver.viewWithText("已在本文件夹"), nullptr);
    EXPECT_EQ(owner->closed, 1);
    EXPECT_FALSE(queue.isLoading());
    EXPECT_EQ(sentCount(), before);
}

TEST_F(CloudManagerRemFileFoldVCTest, ItemsFromTwoPlacesAndEmptyListsAreSent) {
    open({f1, g}, {});
    enter("A");
    driver.tap(*shownLevel()->remFileFoldV()->moveHereButton());
    EXPECT_NE(driver.viewWithText("移动进行中..."), nullptr) << "f1 is in A already, g is not";
    ASSERT_TRUE(pumpUntil([this] { return owner->closed == 1; }));
    // The move has to show in two places: the service's store gives A as the parent of g, and the
    // local tree gives g a path below A.
    EXPECT_EQ(cloud->store().content(g)->parentCatalogID, a);
    EXPECT_EQ(tree.getAbsolutePathByFileID(g), *tree.getAbsolutePathByFoldID(a) + "/" + g);

    // The owner is kept for the second picker, so its count goes on from 1 and the next close
    // makes it 2.
    picker.reset();
    navigation.reset();
    open({}, {});
    const std::size_t before = sentCount();
    driver.tap(*shownLevel()->remFileFoldV()->moveHereButton());
    ASSERT_TRUE(pumpUntil([this] { return owner->closed == 2; }));
    EXPECT_EQ(sentCount(), before + 1) << "nothing selected still asks the service";
}

TEST_F(CloudManagerRemFileFoldVCTest, AFailedMoveClosesThePickerAndTakesTheOverlayAway) {
    open({}, {x});
    enter("A");
    // Set after entering A, so that the busy answer meets the move and not a request sent by
    // opening the folder.
    cloud->setBusyNext(1);
    driver.tap(*shownLevel()->remFileFoldV()->moveHereButton());
    ASSERT_TRUE(pumpUntil([this] { return owner->closed == 1; }));
    // Gives the overlay time to go away before the screen is searched for its error text.
    driver.advance(0.5);
    EXPECT_EQ(driver.viewWithText("网络繁忙，请您稍后再试"), nullptr) << "the error went with the overlay";
    EXPECT_EQ(tree.getAbsolutePathByFoldID(x), *tree.getFirstFoldPath() + "/" + x) << "the tree is unchanged";
}

}  // namespace
}  // namespace velora::app
