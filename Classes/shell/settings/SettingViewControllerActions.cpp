// The settings sheet's actions: the switches, the update check, clearing the
// caches and the sign-out.

#include <filesystem>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/shell/settings/SettingViewController.h"
#include "Classes/shell/settings/SettingsHooks.h"
#include "Classes/shell/settings/StorageUsage.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/UIWindow.h"

namespace velora::app {

namespace {

constexpr const char* kSettingsHint = "提示";
constexpr const char* kSettingsOk = "确定";
constexpr const char* kSettingsCancel = "取消";
constexpr const char* kUpdateCheckFailed = "检查更新失败，请稍后再试!";
// In the two-button alerts here the cancel title takes index 0, so the confirming button, the
// first of the others, is 1.
constexpr int kConfirmButton = 1;

// The delegate is held weakly, so an open alert does not keep the sheet alive. The tag has to be
// set before the alert is shown, because alertViewClickedButtonAtIndex tells the alerts apart by
// nothing else; the default 0 leads to its update-check branch.
void showTaggedAlert(const std::string& title, const std::string& message, std::weak_ptr<UIAlertViewDelegate> delegate,
           std::optional<std::string> cancel, std::vector<std::string> others, int tag = 0) {
    auto shown = std::make_shared<UIAlertView>(title, message, std::move(delegate), std::move(cancel), std::move(others));
    shown->setTag(tag);
    shown->show();
}

// Empties the session's own list in place instead of putting a new one there; a session without a
// list is left as it is.
void emptyCachedPhotoList() {
    if (const ArrayRef photos = AppContextManagement::shareAppContextManagement().cachPicArray()) photos->clear();
}

}  // namespace

// ----- sizes -----

std::string SettingViewController::getCapacity(float megabytes) { return StorageUsage::capacityText(megabytes); }

// A missing size, a text that does not start with a number and a negative number all come back as
// 0.
float SettingViewController::diskMegabytes(const std::optional<std::string>& diskSize) {
    return StorageUsage::megabytesOf(diskSize);
}

// A disk of "1000" with "250" free gives 750 used; with "1200" free the difference of -200 is
// raised to 0.
float SettingViewController::usedMegabytes(const std::optional<std::string>& diskSize,
                                           const std::optional<std::string>& freeDiskSize) {
    return StorageUsage(diskSize, freeDiskSize).usedMegabytes();
}

// A disk of "1000" with "250" free gives 0.75. Without a disk size the share is 0, so no division
// by zero takes place.
float SettingViewController::usedShare(const std::optional<std::string>& diskSize,
                                       const std::optional<std::string>& freeDiskSize) {
    return StorageUsage(diskSize, freeDiskSize).usedShare();
}

// ----- the switches -----

void SettingViewController::wifiBackupSetting(UISwitch& sender) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(sender.isOn(), UpDownloaderCommon::kWifiBackupKey);
    defaults.synchronize();
}

// Returns a reference to the member itself. applyBackupSwitch dereferences it unchecked, so both
// switches must be connected before either action runs.
const std::shared_ptr<UISwitch>& SettingViewController::backupSwitch(PhotoBackupSwitches::Which which) const {
    return which == PhotoBackupSwitches::Which::AllPhotos ? synchroBtn_ : backupNewBtn_;
}

void SettingViewController::PhotoAlbumAutomaticSynchronization() {
    applyBackupSwitch(PhotoBackupSwitches::Which::AllPhotos);
}

void SettingViewController::backupNewImage() { applyBackupSwitch(PhotoBackupSwitches::Which::NewPhotos); }

// The other switch goes off first: the two never run together.
void SettingViewController::applyBackupSwitch(PhotoBackupSwitches::Which which) {
    // Turning off needs neither the overlay nor a look at the other switch, so it is settled
    // first.
    if (!backupSwitch(which)->isOn()) return backups_.turnOff(which);
    // An action that arrives for a backup already applied stops here; otherwise the overlay would
    // show again and turnOn would run a second time.
    if (backups_.isApplied(which)) return;
    const auto other = PhotoBackupSwitches::otherThan(which);
    if (backupSwitch(other)->isOn()) {
        // The switch is only the display and backups_ holds the state, so both are changed
        // together.
        backupSwitch(other)->setOn(false, false);
        backups_.turnOff(other);
    }
    showHudLoad(kBackupStartingText);
    // The overlay goes away after a fixed time; it is not tied to how far the backup has come.
    progressHUD_->hideAfterDelay(true, kBackupStartingSeconds);
    backups_.turnOn(which);
}

// One reading of the switch drives the picture type, the chosen flag and the label, so the three
// agree: on gives type 1 and the compressed text, off gives type 0 and the original-size text.
void SettingViewController::sureBtn() {
    Common& common = Common::sharedManager();
    const bool compressed = swithBtn_->isOn();
    common.setPicType(compressed ? 1 : 0);
    common.setIschooseSettingPic(compressed);
    picQuality_->setText(compressed ? kCompressedText : kOriginalSizeText);
}

// ----- overlay and alerts -----

void SettingViewController::showHudLoad(const std::string& text) {
    progressHUD_->setLabelText(text);
    progressHUD_->show(true);
}

void SettingViewController::hideHudLoad() { progressHUD_->hide(true); }

void SettingViewController::showAlertView(const std::string& title, const std::string& message,
                                          std::weak_ptr<UIAlertViewDelegate> delegate,
                                          const std::optional<std::string>& cancelButtonTitle,
                                          const std::optional<std::string>& otherButtonTitle) {
    // While the session's online text is "0" the alert is dropped, not kept for later. The alerts
    // that go straight to showTaggedAlert skip this test.
    if (AppContextManagement::shareAppContextManagement().online() == "0") return;
    std::vector<std::string> others;
    if (otherButtonTitle) others.push_back(*otherButtonTitle);
    showTaggedAlert(title, message, std::move(delegate), cancelButtonTitle, std::move(others));
}

// Sorts the answers by tag: the clearing notice needs none, the sign-out question goes on below,
// and any other alert with this delegate is taken for the update question, where the confirming
// button opens the store page.
void SettingViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    if (alertView.tag() == kClearAlertTag) return;
    if (alertView.tag() != kSignOutAlertTag) {
        if (buttonIndex == kConfirmButton) Common::sharedManager().openStorePage();
        return;
    }
    if (buttonIndex != kConfirmButton) {
        hideHudLoad();
        return;
    }
    // The overlay stays up while the sign-out is under way; signOutRefused and realLoginOut both
    // take it down.
    showHudLoad(kSigningOutText);
    signOut_.start();
}

// ----- the update check -----

void SettingViewController::isUpload() {
    if (UpDownloaderCommon::isHaveNetWork()) getNewVersion();
}

void SettingViewController::getNewVersion() {
    // A lookup still pending from an earlier tap is cancelled before its handle is replaced.
    if (versionLookup_) versionLookup_->cancel();
    // The lookup may answer after the sheet has closed. With a weak reference the late answer is
    // dropped, where a strong one could keep the closed sheet alive until then.
    std::weak_ptr<SettingViewController> self = weakSelf();
    versionLookup_ = StoreVersionLookup::start([self](const std::optional<std::string>& published) {
        const auto screen = self.lock();
        if (!screen) return;
        if (published) {
            screen->requestFinished(*published);
        } else {
            screen->requestFailed();
        }
    });
}

// Any published version other than ours counts as newer.
void SettingViewController::requestFinished(const std::string& published) {
    versionLookup_.reset();
    // An empty version text is treated like our own version: the user is told that nothing newer
    // exists.
    if (published.empty() || !StoreVersionLookup::isOtherThanOwnVersion(published)) {
        showTaggedAlert(kSettingsHint, "已经是最新版本!", {}, kSettingsOk, {});
    } else {
        // This alert needs the sheet as delegate and keeps tag 0, which is how its confirming
        // button reaches openStorePage.
        showTaggedAlert(kSettingsHint, "是否获取最新版本？", weakSelf(), kSettingsCancel, {kSettingsOk});
    }
}

// Asked from a row, the check always ends in an answer.
void SettingViewController::requestFailed() {
    versionLookup_.reset();
    showTaggedAlert(kSettingsHint, kUpdateCheckFailed, {}, kSettingsOk, {});
}

// ----- clearing the caches -----

void SettingViewController::clear() {
    CloudModelControl& tree = CloudModelControl::defaultCloudModelControl();
    // The tree is saved before the steps below clear the thumbnails and the folder model.
    tree.saveFiles();
    tree.clearThumbnailImages();
    if (const auto root = tree.getDropBox()) CloudModelControl::clearFoldModel(*root);
    // Comes after the clearing, so the file manager asks for its folder again once the old model
    // is gone.
    popFileManagerToRoot();
    const bool cleared = removeCaches();
    // The photo list is emptied only when the removal reports success; after a failure it stays.
    if (cleared) emptyCachedPhotoList();
    showTaggedAlert(kSettingsHint, cleared ? "清除缓存成功" : "清除缓存失败", weakSelf(), std::string("确认"), {}, kClearAlertTag);
}

// The result of the last removal decides; a Caches folder that is a link
// leads elsewhere and is left alone.
bool SettingViewController::removeCaches() {
    const std::string caches = format("%@%@", Paths::homeDirectory(), "/Library/Caches");
    std::error_code error;
    // The error code overload keeps a failed query from throwing.
    if (std::filesystem::is_symlink(caches, error)) return false;
    // A folder that gives no listing counts as empty, so the loop does not run and the result is
    // true.
    const auto entries = FileManager::defaultManager().contentsOfDirectory(caches).value_or(std::vector<std::string>{});
    bool removed = true;
    // Only the entries are removed; the Caches folder itself stays in place.
    for (const std::string& entry : entries) removed = FileManager::defaultManager().removeItem(format("%@/%@", caches, entry));
    return removed;
}

// Null when there is no key window or when its root is not a split view, so callers must check.
std::shared_ptr<UISplitViewController> SettingViewController::splitView() const {
    const auto window = UIApplication::sharedApplication().keyWindow();
    return window ? std::dynamic_pointer_cast<UISplitViewController>(window->rootViewController()) : nullptr;
}

void SettingViewController::popFileManagerToRoot() {
    const auto split = splitView();
    // The file manager is looked for in the second controller, so a split view with fewer than two
    // has nothing to pop. Each miss in this chain returns quietly and lets clear go on.
    if (!split || split->viewControllers().size() < 2) return;
    const auto detail = std::dynamic_pointer_cast<UINavigationController>(split->viewControllers()[1]);
    if (!detail || detail->viewControllers().empty()) return;
    const auto fileManager = std::dynamic_pointer_cast<CloudManagerRootVC>(detail->viewControllers().front());
    if (!fileManager) return;
    // The front controller is the one left after the pop, so the refresh lands on the screen the
    // user then sees.
    detail->popToRootViewControllerAnimated(true);
    fileManager->regetFoldInfo();
}

// ----- the sign-out -----

void SettingViewController::logout() {
    // Saving happens before the question is asked, so the tree is stored even if the user then
    // cancels.
    CloudModelControl::defaultCloudModelControl().saveFiles();
    showTaggedAlert(kSettingsHint, "是否退出当前登录？", weakSelf(), kSettingsCancel, {kSettingsOk}, kSignOutAlertTag);
}

void SettingViewController::handleResponse(int type, int status) { signOut_.replied(type, status); }

void SettingViewController::signOutRefused() {
    hideHudLoad();
    showTaggedAlert("错误", "注销失败！", {}, kSettingsOk, {});
}

void SettingViewController::realLoginOut() {
    // Dismissing the sheet can release its last outside owner; this reference keeps the object
    // alive until the remaining steps are done.
    const auto keep = shared_from_this();
    Common& common = Common::sharedManager();
    common.stopBackupOperation();
    emptyCachedPhotoList();
    // The transfers are paused and saved while the session still stands, ahead of
    // common.realLoginOut below.
    common.pauseAndSaveTransfers();
    SettingsHooks::clearTransferCount();
    hideHudLoad();
    endObservation();
    if (const auto presenting = presentingViewController()) presenting->dismissViewControllerAnimated(false);
    common.realLoginOut();
    // Without this getDropBox would go on handing out the signed-out account's root.
    CloudModelControl::defaultCloudModelControl().setDropBox(nullptr);
}

}  // namespace velora::app
