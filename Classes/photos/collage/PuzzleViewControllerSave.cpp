// The save and share panel of the collage editor.
#include "Classes/session/content/FreshUploadName.h"
#include "Classes/photos/collage/PuzzleViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/sharing/ShareViewController.h"
#include "Classes/uikit/FirstWindow.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/picker/SavedPhotosAlbum.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImageRepresentation.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace velora::app {
namespace {

constexpr const char* kCollageExtension = ".png";
constexpr int kDimmerCaps = 3;

// The entries of kChoices must stand in the order of the Choice enum: the index sets the button's
// tag, and buttonClick acts on that tag. Index 1, for instance, becomes tag 502, which is kShare.
struct PanelChoice {
    const char* label;
    const char* icon;
};
constexpr PanelChoice kChoices[] = {
    {"保存到云端", "icon2.png"}, {"分享到社区", "icon3.png"}, {"继续拼图", "icon4.png"}, {"返回首页", "icon5.png"}};

// The alert gets an empty delegate, so closing it triggers nothing in the editor.
void showHint(const char* message) {
    std::make_shared<UIAlertView>(PuzzleViewController::kHintTitle, message, std::weak_ptr<UIAlertViewDelegate>(),
                                  std::string(PuzzleViewController::kOkTitle), std::vector<std::string>{})
        ->show();
}

// saveToCloud writes by position in this list: 0 is the photo folder, 1 the thumbnail folder and 2
// the cell folder. An entry can be empty.
std::vector<std::optional<std::string>> photoFolders() {
    return {SyncFolders::photoFolder(), SyncFolders::thumbnailFolder(), SyncFolders::cellFolder()};
}

// Skips quietly when the folder gives no path or the picture could not be encoded. The atomic
// write keeps a half-written picture from appearing under the name.
void writeInto(const std::optional<std::string>& folder, const std::string& name, const std::optional<Bytes>& data) {
    const auto path = SyncFolders::fileIn(folder, name);
    if (path && data) FileManager::defaultManager().writeAtomically(*path, *data);
}

}  // namespace

// Picks the outermost controller at hand, because the 1024 by 768 dimmer must cover more than the
// editor's 817 point column.
UIViewController& PuzzleViewController::presenter() {
    if (auto split = splitViewController()) return *split;
    if (auto navigation = navigationController()) return *navigation;
    return *this;
}

void PuzzleViewController::saveAndshare() {
    addSaveView();
}

void PuzzleViewController::addSaveView() {
    // Stops touches on the editor beneath the panel; loginOut turns them on again, so a panel has
    // to be closed through it.
    view()->setUserInteractionEnabled(false);
    blackView_ = std::make_shared<UIImageView>(kDimmerFrame);
    blackView_->setImage(UIImage::imageNamed(kDimmerImage)->stretchableImageWithLeftCapWidth(kDimmerCaps, kDimmerCaps));
    blackView_->setUserInteractionEnabled(true);
    blackView_->setMultipleTouchEnabled(true);

    bgImage_ = std::make_shared<UIImageView>(kPanelFrame);
    bgImage_->setImage(UIImage::imageNamed(kPanelImage));
    bgImage_->setBackgroundColor(UIColor::clearColor());
    bgImage_->setUserInteractionEnabled(true);
    bgImage_->setMultipleTouchEnabled(true);
    // The panel is a child of the dimmer, so taking the dimmer away removes the whole panel.
    blackView_->addSubview(bgImage_);

    const auto self = weakSelf();
    const auto click = [self](UIControl& sender) {
        if (auto editor = self.lock()) editor->buttonClick(sender);
    };
    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    close->setFrame(kCloseFrame);
    close->setImage(UIImage::imageNamed(kCloseImage));
    close->setTag(kCloseTag);
    close->addTarget(self, click);
    bgImage_->addSubview(close);

    auto title = std::make_shared<UILabel>(kPanelTitleFrame);
    title->setText(kSaveButtonTitle);
    title->setBackgroundColor(UIColor::clearColor());
    bgImage_->addSubview(title);

    for (int k = 0; k < 4; ++k) {
        auto choice = UIButton::buttonWithType(UIButtonType::Custom);
        // The rows start at 45, 100, 155 and 210, so the last ends at 255 inside the 308 point
        // panel.
        choice->setFrame({{15, 45 + 55 * static_cast<CGFloat>(k)}, {245, 45}});
        choice->setBackgroundImage(UIImage::imageNamed(kChoiceBackground));
        choice->setBackgroundColor(UIColor::clearColor());
        choice->setTag(kChoiceTagBase + k);
        choice->addTarget(self, click);
        auto label = std::make_shared<UILabel>(CGRect{{60, 5}, {180, 30}});
        label->setText(kChoices[k].label);
        label->setFont(UIFont::systemFontOfSize(13));
        label->setBackgroundColor(UIColor::clearColor());
        // The label and icon tags let saveToCloud and uploadFinished find these views again; the
        // panel keeps no pointers to them.
        label->setTag(kLabelTagBase + k);
        choice->addSubview(label);
        auto icon = std::make_shared<UIImageView>(CGRect{{5, 5}, {40, 32}});
        icon->setImage(UIImage::imageNamed(kChoices[k].icon));
        icon->setTag(kIconTagBase + k);
        choice->addSubview(icon);
        bgImage_->addSubview(choice);
    }

    if (auto navigation = navigationController()) navigation->view()->addSubview(blackView_);
    // Added after the panel so that the progress view lies above it. The same view serves every
    // panel and moves over from an earlier dimmer.
    blackView_->addSubview(progressHUD_);
    // A view has one parent at a time, so this last call decides where the dimmer stays, even if
    // the navigation view has just taken it.
    presenter().view()->addSubview(blackView_);
    showType_ = true;
}

void PuzzleViewController::buttonClick(UIControl& button) {
    switch (button.tag()) {
        case kCloseTag:
        case kChoiceTagBase + kContinue:
        case kChoiceTagBase + kLeave: loginOut(); break;
        case kChoiceTagBase + kSaveToCloud: saveToCloud(button); break;
        case kChoiceTagBase + kShare: share(); break;
        default: break;
    }
}

// Takes the panel down and clears its state. An upload may still be running; uploadFinished then
// finds bgImage_ null and leaves the label alone.
void PuzzleViewController::loginOut() {
    view()->setUserInteractionEnabled(true);
    if (blackView_) blackView_->removeFromSuperview();
    blackView_.reset();
    bgImage_.reset();
    showType_ = false;
}

// Draws the canvas with its tiles and frame picture into a bitmap of the canvas's size, 362 by 476
// for the layouts in use. Gives null when no canvas was built.
UIImageRef PuzzleViewController::renderCollage() const {
    if (!photoView_) return nullptr;
    UIGraphicsBeginImageContext(photoView_->bounds().size);
    if (auto* context = UIGraphicsGetCurrentContext()) photoView_->layer().renderInContext(*context);
    // Must be read before the context ends, since ending it discards the bitmap.
    UIImageRef picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return picture;
}

// Marks the button as busy, writes three versions of the collage under one name and goes on to the
// photo album, whose callback starts the upload.
void PuzzleViewController::saveToCloud(UIControl& button) {
    if (auto icon = std::dynamic_pointer_cast<UIImageView>(button.viewWithTag(kIconTagBase + kSaveToCloud))) {
        icon->setImage(UIImage::imageNamed(kSavingIcon));
    }
    // Keeps a second tap from starting another save from the same panel; a newly opened panel has
    // a fresh, enabled button.
    button.setEnabled(false);
    progressHUD_->setHidden(false);
    progressHUD_->show(false);

    const UIImageRef picture = renderCollage();
    if (!picture) return;
    const auto folders = photoFolders();
    // The stem is kept in a member because uploadFilePng rebuilds the file's path from it later,
    // after the album has answered.
    imageName_ = FreshUploadName::stemFor(Common::sharedManager().getUPloadFileName(), kCollageExtension, folders);
    const std::string name = imageName_ + kCollageExtension;
    const auto scaled = UIImage::imageWithCGImage(Common::sharedManager().scaleImage(picture->CGImage()), 1,
                                                  UIImageOrientation::Up);
    // The version from scaleImage goes to the photo folder, which is where the upload reads it.
    // The thumbnail folder gets the picture as rendered, and the cell folder a JPEG at the lowest
    // quality.
    writeInto(folders[0], name, UIImagePNGRepresentation(scaled));
    writeInto(folders[1], name, UIImagePNGRepresentation(picture));
    writeInto(folders[2], name, UIImageJPEGRepresentation(picture, 0.0));
    savePhotos();
}

// Hands the collage to the album and carries on in the callback. An album error does not stop the
// upload, it just clears uploadSpecial_; if the editor is gone by then, nothing is uploaded.
void PuzzleViewController::savePhotos() {
    const auto self = weakSelf();
    UIImageWriteToSavedPhotosAlbum(renderCollage(), [self](const ErrorRef& error, const std::shared_ptr<void>&) {
        auto editor = self.lock();
        if (!editor) return;
        // Touches come back before the upload begins, so the user can close the panel while it
        // runs.
        editor->enableTouchesAndHideProgress();
        // Set before uploadFilePng, which copies it into the upload's record.
        editor->uploadSpecial_ = !error;
        editor->uploadFilePng();
    });
}

void PuzzleViewController::enableTouchesAndHideProgress() {
    progressHUD_->hide(false);
    FirstWindow::takeTouches(true);
}

// Queues the saved file for upload. With no path or with uploads not allowed it just frees the
// screen, before an observer is added or a task queued.
void PuzzleViewController::uploadFilePng() {
    const std::string name = imageName_ + kCollageExtension;
    const auto path = SyncFolders::fileIn(SyncFolders::photoFolder(), name);
    if (!path) return enableTouchesAndHideProgress();
    Uploader& uploader = Uploader::sharedUploaderWithTarget(this);
    if (!UpDownloaderCommon::allowUploadBackup()) return enableTouchesAndHideProgress();

    const auto self = weakSelf();
    // Registered before the upload starts, so that an early notice is not missed.
    NotificationCenter::defaultCenter().addObserver(this, Uploader::kUploadTaskFinishedNotification, nullptr,
                                                    [self](const Notification& note) {
                                                        auto editor = self.lock();
                                                        if (!editor) return;
                                                        // With the task's type: the server held the file, and the
                                                        // single-finished notice has gone before.
                                                        if (note.sender) return editor->uploadFinished();
                                                        editor->UPloadTaskFinished();
                                                    });
    // Cleared for each upload, so that UPloadTaskFinished can act once more on a crowded queue.
    showAlert_ = false;
    showAlettF_ = false;
    auto& app = AppContextManagement::shareAppContextManagement();
    auto info = std::make_shared<UploadInfo>(app.userID().value_or(""), std::nullopt, app.photoCatalogID(),
                                             Common::sharedManager().getLogoBySuffix("png"), kUploadTypePhoto);
    info->setIsSpecialTask(uploadSpecial_);
    info->addUploadConent(std::make_shared<UploadContentInfo>(*path, name, kUploadDescription));
    uploader.addUploadInfo(info);
    uploader.upload();
}

// Decides how to end once the queue reports. Online with fewer than two tasks, it waits for the
// single result; offline, it shows the hint; with two or more tasks it does not wait for a result
// and frees the screen at once.
void PuzzleViewController::UPloadTaskFinished() {
    NotificationCenter::defaultCenter().removeObserver(this, Uploader::kUploadTaskFinishedNotification);
    const bool online = UpDownloaderCommon::hasNetWork();
    if (Uploader::sharedUploaderWithTarget(this).taskCount() < 2) {
        if (online) {
            const auto self = weakSelf();
            auto& center = NotificationCenter::defaultCenter();
            center.addObserver(this, Uploader::kUploadSingleFinishedNotification, nullptr, [self](const Notification&) {
                if (auto editor = self.lock()) editor->uploadFinished();
            });
            center.addObserver(this, Uploader::kUploadFailTaskNotification, nullptr, [self](const Notification&) {
                if (auto editor = self.lock()) editor->uploadFaile();
            });
            // From here uploadFinished or uploadFaile ends the upload, whichever notice comes
            // first.
            return;
        }
        enableTouchesAndHideProgress();
        showHint(kOfflineText);
        return;
    }
    if (showAlert_) return;
    showAlert_ = true;
    enableTouchesAndHideProgress();
    if (!online) showHint(kOfflineText);
}

// Success and failure are dropped together, so the first result to arrive also silences the other.
void PuzzleViewController::stopObservingUploads() {
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, Uploader::kUploadSingleFinishedNotification);
    center.removeObserver(this, Uploader::kUploadFailTaskNotification);
}

void PuzzleViewController::uploadFinished() {
    progressHUD_->hide(false);
    stopObservingUploads();
    // Needed when the task notice itself led here: on that path UPloadTaskFinished did not run and
    // has not removed this observer.
    NotificationCenter::defaultCenter().removeObserver(this, Uploader::kUploadTaskFinishedNotification);
    // The panel may be closed by now, so each step of the lookup can give null. With the panel
    // open, button 501 and then its label 601 are found.
    const auto button = bgImage_ ? bgImage_->viewWithTag(kChoiceTagBase + kSaveToCloud) : nullptr;
    const auto label = button ? std::dynamic_pointer_cast<UILabel>(button->viewWithTag(kLabelTagBase + kSaveToCloud))
                              : nullptr;
    if (label) label->setText(kSavedText);
    else FirstWindow::takeTouches(true);
}

void PuzzleViewController::uploadFaile() {
    stopObservingUploads();
    progressHUD_->hide(false);
    showHint(kFailedText);
    FirstWindow::takeTouches(true);
}

// Writes the picture as rendered, without scaling, to the photo folder alone. The share screen
// opens after the write has succeeded, so the path it gets names a complete file.
void PuzzleViewController::share() {
    const UIImageRef picture = renderCollage();
    if (!picture) return;
    imageName_ =
        FreshUploadName::stemFor(Common::sharedManager().getUPloadFileName(), kCollageExtension, photoFolders());
    const auto path = SyncFolders::fileIn(SyncFolders::photoFolder(), imageName_ + kCollageExtension);
    const auto png = UIImagePNGRepresentation(picture);
    if (!path || !png || !FileManager::defaultManager().writeAtomically(*path, *png)) return;
    pushToShareView(*path);
}

void PuzzleViewController::pushToShareView(const std::string& path) {
    auto screen = std::make_shared<ShareViewController>();
    screen->setImagePath(path);
    // The wrapping navigation controller gives the share screen a navigation stack of its own, and
    // the presenter shows it from the outermost controller.
    presenter().presentModalViewController(std::make_shared<UINavigationController>(screen), true);
}

void PuzzleViewController::creatPicFile() {
    SyncFolders::create();
}

void PuzzleViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The dimmer hangs in the presenter's view, which can outlast the editor's time on screen. An
    // open panel is therefore put back here after viewWillDisappear took it off.
    if (showType_ && blackView_) presenter().view()->addSubview(blackView_);
}

void PuzzleViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // Detaches the panel but keeps blackView_ and showType_, so it returns in the state it was
    // left in.
    if (showType_ && blackView_) blackView_->removeFromSuperview();
}

}  // namespace velora::app
