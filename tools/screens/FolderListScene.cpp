#include "tools/screens/FolderListScene.h"

#include <algorithm>
#include <vector>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "platform/foundation/Url.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageRepresentation.h"
#include "tools/screens/FileManagerScene.h"
#include "tools/screens/SolidPicture.h"

namespace velora::screens {

namespace {

constexpr CGRect kListFrame{{0, 0}, {818, 768}};
// Newest first: the order the list shows them in.
const std::vector<const char*> kFiles = {"海边.jpg", "旅行.mp4", "月亮代表我的心.mp3", "report.pdf", "a.rar"};
constexpr const char* kToolbarRow = "report.pdf";

std::string twoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

}  // namespace

FolderListScene::FolderListScene(ScreensLoopback& loopback, UIView& host) : loopback_(loopback), host_(host) {}

FolderListScene::~FolderListScene() {
    if (list_) list_->removeFromSuperview();
}

bool FolderListScene::write(const Writer& write) {
    // The list is as high as the screen, as in the application's detail page.
    UIApplication::sharedApplication().setStatusBarHidden(true);
    addFiles();
    openTopLevel();
    // The "more" row shows as while a page is on its way, so it sends for
    // none: a page coming back during the pictures would take the row away
    // as soon or as late as the service answers.
    list_->foldModel()->setIsHaveMoreDataToLoad(true);
    list_->foldModel()->setIsHaveEverLoadData(true);
    list_->setIsLoadingNextData(true);
    list_->showCellToolBarNum(sectionOf(kToolbarRow));
    const int sections = list_->tableView()->numberOfSections();
    list_->tableView()->scrollToRowAtIndexPath(NSIndexPath(0, sections - 1), UITableViewScrollPosition::Bottom, false);
    ScreensLoopback::runFor(400);
    // Rows ask for their thumbnails as they come into view; once the shown
    // ones are in, one reload draws them all.
    ScreensLoopback::pumpUntil([this] { return shownThumbnailsArrived(); });
    list_->tableView()->reloadData();
    ScreensLoopback::runFor(400);
    holdSpinners();
    bool written = write("file-manager.png", *list_);

    list_->showCellToolBarNum(-1);
    list_->clickEditBtn();
    ScreensLoopback::runFor(400);
    for (const char* name : {kFiles[0], kFiles[2]}) {
        const NSIndexPath at(0, sectionOf(name));
        list_->tableViewDidSelectRowAtIndexPath(*list_->tableView(), at);
    }
    ScreensLoopback::runFor(400);
    written = write("file-manager-multiselect.png", *list_) && written;
    list_->clickEditBtn();
    ScreensLoopback::runFor(400);

    list_->clickAddBtn();
    ScreensLoopback::runFor(400);
    written = write("file-manager-add.png", *list_) && written;
    list_->CloudFFMAddVDelegateClickAddMovie(*list_->addView());
    ScreensLoopback::runFor(400);
    if (const auto popover = list_->uploadPopover()) {
        written = write("file-manager-movie-picker.png", *popover->contentViewController()->view()) && written;
        popover->dismissPopoverAnimated(false);
        ScreensLoopback::runFor(400);
    }
    list_->CloudFFMAddVDelegateClickCreateFold(*list_->addView());
    ScreensLoopback::runFor(400);
    if (const auto alerts = UIAlertView::visibleAlerts(); !alerts.empty()) {
        written = write("file-manager-new-folder.png", *alerts.front()) && written;
    }
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->tapButtonWithTitle("取消");
    ScreensLoopback::runFor(400);

    if (auto row = std::dynamic_pointer_cast<app::cloudManagerFileCell>(
            list_->tableView()->cellForRowAtIndexPath(NSIndexPath(0, sectionOf(kToolbarRow))))) {
        list_->cloudManagerFileCellClickShareBtn(*row);
    }
    ScreensLoopback::pumpUntil([] { return !UIActionSheet::visibleSheets().empty(); });
    ScreensLoopback::runFor(400);
    if (const auto sheets = UIActionSheet::visibleSheets(); !sheets.empty()) {
        written = write("file-manager-share.png", *sheets.front()) && written;
    }
    for (const auto& sheet : UIActionSheet::visibleSheets()) sheet->tapButtonWithTitle("取消分享");
    ScreensLoopback::runFor(400);
    UIApplication::sharedApplication().setStatusBarHidden(false);
    return written;
}

// The top folder gets a file of every kind the row shows; the picture's
// bytes are a real picture, so the service makes its thumbnail.
void FolderListScene::addFiles() {
    auto& disk = loopback_.cloud().store();
    const std::string top = disk.topCatalogID();
    // Sea blue, so the row plainly shows the service's thumbnail rather than
    // the pale default picture.
    const Bytes picture =
        UIImageJPEGRepresentation(UIImage::imageWithData(SolidPicture::png(320, 240, 0x1e88e5)), 0.9).value_or(Bytes{1});
    for (const char* name : kFiles) disk.addContent(top, name, std::string(name) == kFiles[0] ? picture : Bytes{1, 2, 3});
    FileManagerScene::listIntoTree(app::CloudRequestStyles::kFoldStruct, top);
    FileManagerScene::listIntoTree(app::CloudRequestStyles::kGetMoreFoldStruct, top);
}

void FolderListScene::openTopLevel() {
    auto& tree = app::CloudModelControl::defaultCloudModelControl();
    const std::string path = tree.getFirstFoldPath().value_or("");
    if (auto top = tree.getFoldModelByFoldPath(path)) {
        // Times of the scene's own, so that every run draws the same rows:
        // the files of kFiles in their order, the others and the folders
        // before them.
        int other = 0;
        for (const auto& file : top->subFileArray()) {
            const auto at = std::find(kFiles.begin(), kFiles.end(), file->fileWebNameString());
            const int day = at == kFiles.end() ? 20 - other++ : 9 - static_cast<int>(at - kFiles.begin());
            file->setFileUpdateTime("201305" + twoDigits(day) + "120000");
        }
        for (const auto& folder : top->subFoldArray()) folder->setFoldUpdateTimeString("20130501080000");
    }
    list_ = app::CloudFileFoldManagerV::create(kListFrame, true);
    list_->setFoldPathStr(path);
    // On the window itself: the host's view starts under the status bar.
    host_.window()->addSubview(list_);
    list_->refreshUI();
    ScreensLoopback::runFor(400);
}

// The "more" row's spinner stands still at its first step, so that every
// run draws the same picture.
void FolderListScene::holdSpinners() {
    for (const auto& row : list_->tableView()->visibleCells()) {
        for (const auto& view : row->subviews()) {
            if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(view)) {
                spinner->setHidesWhenStopped(false);
                spinner->stopAnimating();
            }
        }
    }
}

int FolderListScene::sectionOf(const std::string& name) const {
    const auto& folder = *list_->foldModel();
    const auto& files = folder.subFileArray();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i]->fileWebNameString() == name) return static_cast<int>(folder.subFoldArray().size() + i);
    }
    return -1;
}

bool FolderListScene::shownThumbnailsArrived() const {
    auto& images = app::CiWebImageManager::sharedManager();
    const auto& failed = images.failedURLs();
    const auto& folders = list_->foldModel()->subFoldArray();
    const auto& files = list_->foldModel()->subFileArray();
    for (const NSIndexPath& row : list_->tableView()->indexPathsForVisibleRows()) {
        const auto section = static_cast<std::size_t>(row.section());
        if (section < folders.size() || section - folders.size() >= files.size()) continue;
        const auto address = Url::parse(files[section - folders.size()]->fileThumbnailURL());
        if (address && !images.imageWithURL(*address) &&
            std::find(failed.begin(), failed.end(), address->absoluteString()) == failed.end()) {
            return false;
        }
    }
    return true;
}

}  // namespace velora::screens
