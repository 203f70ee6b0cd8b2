/*
 * Builds a small cloud disk, loads it into the shared folder tree, and draws the move picker and
 * the music upload picker from popovers. The tree is the link between the halves: buildDisk fills
 * it through queued requests, and the move picker finds its folders there by path. Both pickers go
 * through present, which keeps one popover at a time and replaces the navigation controller whose
 * view is drawn. The disk must therefore be listed before the first picker opens.
 */
#include "tools/screens/FileManagerScene.h"

#include <fstream>
#include <vector>

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldVC.h"
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVC.h"
#include "Classes/filemanager/uploadpicker/UploadMusicDocCell.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Dict.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

// The opener's button that the popovers point at.
constexpr CGRect kAnchor{{700, 40}, {60, 44}};
constexpr CGSize kMovePickerSize{320, 500};
constexpr CGSize kUploadPickerSize{320, 480};
constexpr const char* kTravelFolder = "旅行照片";

}  // namespace

FileManagerScene::FileManagerScene(ScreensLoopback& loopback, UIView& host) : loopback_(loopback), host_(host) {}

bool FileManagerScene::writePickers(const Writer& write) {
    // The session takes the store's user ID before buildDisk sends the first request.
    app::AppContextManagement::shareAppContextManagement().setLogOutIDString(loopback_.cloud().store().userID());
    buildDisk();
    bool written = writeMovePicker(write);
    written = writeMusicPicker(write) && written;
    // Both writers call present, so a popover exists by now, whether or not the pictures were
    // written.
    popover_->dismissPopoverAnimated(false);
    return written;
}

// The top folder holds, beside the system folders, "旅行照片" (three folders
// of its own and a picture), "工作资料" and "待整理"; the last is being moved.
void FileManagerScene::buildDisk() {
    auto& disk = loopback_.cloud().store();
    const std::string top = disk.topCatalogID();
    const std::string travel = disk.createCatalog(top, kTravelFolder).value.catalogID;
    for (const char* name : {"2012 春节 三亚", "2013 夏 青海湖", "Tokyo 东京"}) disk.createCatalog(travel, name);
    disk.addContent(travel, "海边.jpg", Bytes{1, 2, 3});
    disk.createCatalog(top, "工作资料");
    disk.createCatalog(top, "待整理");
    // Each call returns only after its wait, so the listings go out one after another: two without
    // an ID, then the top folder and the travel folder by ID. The last one matters to the move
    // picker, which opens the travel folder and shows what is in it.
    listIntoTree(app::CloudRequestStyles::kDropBoxStruct, "");
    listIntoTree(app::CloudRequestStyles::kFoldStruct, "");
    listIntoTree(app::CloudRequestStyles::kGetMoreFoldStruct, top);
    listIntoTree(app::CloudRequestStyles::kFoldStruct, travel);
}

void FileManagerScene::listIntoTree(const char* style, const std::string& catalogID) {
    auto parameters = Dict::make();
    if (!catalogID.empty()) parameters->set("catalogID", catalogID);
    auto& queue = app::CloudManagerRequest::defaultCloudManger();
    queue.sendCloudMangerRequest(Dict::make(
        {{app::CloudManagerRequest::kStyleKey, style}, {app::CloudManagerRequest::kParameterKey, parameters}}));
    // Both tests are needed: a queue can be between requests, with nothing loading while others
    // still wait their turn.
    ScreensLoopback::pumpUntil([&queue] { return !queue.isLoading() && queue.waitingCount() == 0; });
}

void FileManagerScene::present(const std::shared_ptr<UIViewController>& root, CGSize size) {
    // The old popover is dismissed while its navigation controller is still held; both members are
    // replaced just after. On the first call there is none to dismiss.
    if (popover_) popover_->dismissPopoverAnimated(false);
    navigation_ = std::make_shared<UINavigationController>(root);
    popover_ = std::make_shared<UIPopoverController>(navigation_);
    popover_->setPopoverContentSize(size);
    popover_->presentPopoverFromRect(kAnchor, host_, UIPopoverArrowDirectionUp, false);
    ScreensLoopback::runFor(50);
}

bool FileManagerScene::writeMovePicker(const Writer& write) {
    auto& tree = app::CloudModelControl::defaultCloudModelControl();
    // If the tree has no first folder, the path is empty. The two strings below keep their empty
    // values when the lookup finds no matching folder.
    const std::string firstPath = tree.getFirstFoldPath().value_or("");
    std::string moved;
    std::string travelPath;
    if (const auto top = tree.getFoldModelByFoldPath(firstPath)) {
        for (const auto& folder : top->subFoldArray()) {
            if (folder->foldNameString() == "待整理") moved = folder->foldIDString();
            // Tree paths are joined from folder IDs, not names: a top path "A" and a folder with
            // ID "B" give "A/B".
            if (folder->foldNameString() == kTravelFolder) travelPath = firstPath + "/" + folder->foldIDString();
        }
    }
    auto picker = app::CloudManagerRemFileFoldVC::create();
    picker->setFoldPathString(firstPath);
    picker->setFoldsArray({moved});
    present(picker, kMovePickerSize);
    picker->refreshUI();
    // Calls the picker's own handler in place of a tap on the folder, so the picture shows the
    // level below the top.
    picker->CloudManagerRemFileFoldVGoToNextFold(*picker->remFileFoldV(), travelPath);
    ScreensLoopback::runFor(600);
    return write("move-picker.png", *navigation_->view());
}

bool FileManagerScene::writeMusicPicker(const Writer& write) {
    const auto folder = loopback_.folder() / "Documents" / "musicDir";
    std::filesystem::create_directories(folder);
    const std::vector<std::pair<const char*, std::size_t>> songs = {
        {"月亮代表我的心.mp3", 4200000}, {"Yesterday Once More.mp3", 3600000}, {"茉莉花.mp3", 1536},
        {"A very long song title that is shortened in the middle.mp3", 880000}, {"录音 2013-05-01.mp3", 1024}};
    // Each file is zero bytes of the listed length, enough for a name and a size but not playable.
    // The files stay in the folder after the scene ends.
    for (const auto& [name, size] : songs) std::ofstream(folder / name, std::ios::binary) << std::string(size, '\0');

    auto picker = app::CloudUploadMusicDocVC::create();
    // The folder ID and the style are set before initUI, and initUI runs before the picker is
    // presented.
    picker->setFoldId("scene");
    picker->setViewStyle(app::CloudUploadMusicDocVC::kMusicStyle);
    picker->initUI();
    present(picker, kUploadPickerSize);
    // NSIndexPath takes the row first, so these are row 0 of section 0 and row 0 of section 2.
    for (int section : {0, 2}) {
        const auto row = std::dynamic_pointer_cast<app::UploadMusicDocCell>(
            picker->tableView()->cellForRowAtIndexPath(NSIndexPath(0, section)));
        // A cell that the table does not return, or one of another type, gives null here and is
        // left without a tick.
        if (row) row->clickSelected();
    }
    ScreensLoopback::runFor(50);
    return write("upload-music-picker.png", *navigation_->view());
}

}  // namespace velora::screens
