// A folder of 49 files open in the file manager at its first page, its tree
// built again under it, an upload into it finishing, and the user paging on
// through the "more" row: the list on screen shows each of the service's 50
// files once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/cloudtree/FolderTreeUploads.h"
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"
#include "Classes/filemanager/folderlist/cloudManagerFileCell.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/shell/FileManagerFirstFolder.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/FileManagerLoopbackFixture.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

using S = CloudRequestStyles;

constexpr int kListedFiles = 49;
// More pages than the folder holds.
constexpr int kMostPages = 10;

class PagedFolderOnScreenTest : public testsupport::FileManagerLoopbackFixture {
protected:
    testsupport::ScreenDriver driver;
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network = platform::net::ManualNetworkFlagsSource::install();
    std::shared_ptr<Uploader> uploads;
    std::shared_ptr<FileManagerFirstFolder> opener;
    std::shared_ptr<UINavigationController> navigation;
    std::string paged;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        testsupport::MeantClipping::markFileManagerRows(driver.layoutCheck());
        testsupport::MeantClipping::markWidgets(driver.layoutCheck());
        AppContextManagement::shareAppContextManagement().setGuestUser("1");
        uploads = std::make_shared<Uploader>();
        uploads->reloadUploadData();
        uploads->setHooks(FolderTreeUploads::hooks());
        UIApplication::sharedApplication().setStatusBarHidden(true);
    }
    void TearDown() override {
        driver.advance(2);
        UIApplication::sharedApplication().setStatusBarHidden(false);
        navigation.reset();
        opener.reset();
        uploads.reset();
        AppContextManagement::shareAppContextManagement().setGuestUser(std::nullopt);
        FileManagerLoopbackFixture::TearDown();
    }

    // As the master list opens the file manager: the first folder, from the
    // tree in memory or stored, else from the service's whole tree.
    void openFileManager() {
        auto top = CloudManagerRootVC::create(true, false, "");
        navigation = std::make_shared<UINavigationController>(top);
        navigation->setNavigationBarHidden(true);
        driver.keyWindow()->setRootViewController(navigation);
        opener = std::make_shared<FileManagerFirstFolder>();
        opener->open(top);
        idle();
        driver.advance(1);
    }
    std::shared_ptr<CloudManagerRootVC> shown() {
        return std::dynamic_pointer_cast<CloudManagerRootVC>(navigation->topViewController());
    }
    // A folder of 49 files in the first folder, which the file manager opens with.
    void makePagedFolder(const std::string& name) {
        auto& disk = cloud->store();
        paged = disk.createCatalog(disk.topCatalogID(), name).value.catalogID;
        for (int i = 10; i < 10 + kListedFiles; ++i) disk.addContent(paged, "f" + std::to_string(i) + ".txt", Bytes{1});
    }
    // Scrolls to the folder's row in the level shown, paging on to it, taps
    // it and waits for its first page.
    void tapFolderRow(const std::string& id) {
        pageOn();
        auto list = shown()->listView();
        const auto& folders = list->foldModel()->subFoldArray();
        const auto at = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f->foldIDString() == id; });
        ASSERT_NE(at, folders.end());
        const NSIndexPath row(0, static_cast<int>(at - folders.begin()));
        driver.scrollTableToRow(*list->tableView(), row);
        driver.tapRow(*list->tableView(), row);
        idle();
        driver.advance(1);
    }
    void openPagedFolder() {
        openFileManager();
        tapFolderRow(paged);
    }
    void upload(const std::string& name) {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << "uploaded";
        auto info = std::make_shared<UploadInfo>(*AppContextManagement::shareAppContextManagement().userID(),
                                                 std::nullopt, paged, nullptr, TransferTypeDocument);
        info->addUploadConent(std::make_shared<UploadContentInfo>(path, name, ""));
        uploads->addUploadInfo(info);
        uploads->upload();
        ASSERT_TRUE(pumpUntil([&] { return uploads->uploadTasks().empty(); }));
        driver.settle();
    }
    // The user scrolls to the "more" row while it is there; each time it
    // shows, it asks for the next page.
    void pageOn() {
        auto list = shown()->listView();
        UITableView& table = *list->tableView();
        for (int page = 0; page < kMostPages; ++page) {
            const int sections = table.numberOfSections();
            const int items = static_cast<int>(list->foldModel()->subFoldArray().size() +
                                               list->foldModel()->subFileArray().size());
            if (sections == items) return;
            driver.scrollTableToRow(table, NSIndexPath(0, sections - 1));
            idle();
            driver.advance(1);
        }
        FAIL() << "the list still offers more after " << kMostPages << " pages";
    }
    // The names of the file rows, as the table draws them.
    std::vector<std::string> fileRowsShown() {
        auto list = shown()->listView();
        UITableView& table = *list->tableView();
        std::vector<std::string> names;
        for (int section = 0; section < table.numberOfSections(); ++section) {
            driver.scrollTableToRow(table, NSIndexPath(0, section));
            if (auto row = std::dynamic_pointer_cast<cloudManagerFileCell>(table.cellForRowAtIndexPath(NSIndexPath(0, section)))) {
                names.push_back(row->originFileName());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> namesOnService() {
        std::vector<std::string> names;
        for (const auto& content : cloud->store().list(paged, 1, 0).value.contents) names.push_back(content.contentName);
        std::sort(names.begin(), names.end());
        return names;
    }
    // A new life of the application: the tree in memory is gone, the stored
    // one (if any) is read back, and the file manager opens afresh.
    void restart() {
        tree.setDropBox(nullptr);
        navigation.reset();
        opener.reset();
        driver.settle();
    }
};

// The tree built again under the open folder, in each way a session does
// it: the whole tree asked again into the tree in memory (a pull at the top
// level), or a new life that reads its stored tree (kept at the folder's
// first page, or from before it) or, with none stored, asks the service.
TEST_F(PagedFolderOnScreenTest, AFolderOpenAtItsFirstPageShowsEachFileOnceAfterTheTreeIsBuiltAgain) {
    const auto newLife = [this] {
        restart();
        openPagedFolder();
    };
    const struct {
        const char* how;
        bool storedBeforeFirstPage;
        std::function<void()> rebuild;
    } cases[] = {
        {"the whole tree asked again", false, [this] { run(S::kDropBoxStruct, {}); }},
        {"a new life from the tree stored at the first page", false,
         [&] {
             tree.saveFiles();
             newLife();
         }},
        {"a new life from the tree stored before the first page", true, newLife},
        {"a new life without a stored tree", false, newLife},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        makePagedFolder(c.how);
        tree.clearLocalSave();
        tree.setDropBox(nullptr);
        openFileManager();
        if (c.storedBeforeFirstPage) tree.saveFiles();
        tapFolderRow(paged);
        ASSERT_EQ(shown()->listView()->foldModel()->foldIDString(), paged);
        ASSERT_EQ(shown()->listView()->foldModel()->subFileArray().size(), 20u) << "the first page";
        ASSERT_TRUE(shown()->listView()->foldModel()->isHaveMoreDataToLoad());

        c.rebuild();
        upload(std::string(c.how) + ".bin");
        pageOn();

        ASSERT_EQ(namesOnService().size(), static_cast<std::size_t>(kListedFiles + 1));
        EXPECT_EQ(fileRowsShown(), namesOnService());
    }
}

}  // namespace
}  // namespace velora::app
