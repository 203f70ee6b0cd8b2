/*
 * Runs the uploads chosen in the master list's popover, each started by a notification. A camera
 * photo passes from the picker's callback to a worker that scales it and writes three JPEG files,
 * then back to the main thread to be queued; a library movie is copied first and queued from the
 * copy's completion callback. Album picks are left to their own picker, and this code just waits
 * for its finishing notification. The flows share the picker and popover members and the observers
 * that they register when they start. Handlers and workers hold the object weakly, so a shared_ptr
 * must own it before a flow begins.
 */
#include "Classes/shell/MasterListUploads.h"

#include <algorithm>

#include "Classes/photos/picker/ApAlbumPickerController.h"
#include "Classes/photos/CloudViewController.h"
#include "Classes/photos/movies/MovieUploadCopy.h"
#include "Classes/photos/movies/MovieUploadFiles.h"
#include "Classes/photos/picker/TakePhotoUploadViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/backup/ImageHelper.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/UploadContentInfo.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/stores/LibraryImage.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/picker/PLCropOverlayBottomBar.h"
#include "platform/ui/picker/SavedPhotosAlbum.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScrollView.h"

namespace velora::app {

namespace {

using SourceType = UIImagePickerController::SourceType;

const std::string kUploadTaskFinished = Uploader::kUploadTaskFinishedNotification;
const std::string kUploadSingleFinished = Uploader::kUploadSingleFinishedNotification;
const std::string kImageFinish = CloudViewController::kImageFinishNotification;

// Gives nullopt when the dictionary is null, when no LibraryImage comes out of it, or when that
// image does not decode, so callers need a single check.
std::optional<Image> pickedImage(const DictRef& info) {
    const auto picked = info ? info->get(UIImagePickerController::kOriginalImageKey).objectAs<stores::LibraryImage>()
                             : nullptr;
    return picked ? picked->decoded() : std::nullopt;
}

// Writes nothing when the path, the image or the encoded bytes are missing. The write is atomic,
// so a reader of the path does not meet half a file.
void writeJpeg(const std::optional<std::string>& path, const std::optional<Image>& image, double quality) {
    const auto bytes = path && image ? graphics::JpegCodec::encode(*image, quality) : std::nullopt;
    if (bytes) FileManager::defaultManager().writeAtomically(*path, *bytes);
}

// Names have one-second resolution: a photo taken in the same second as
// the last gets "_1", "_2"… rather than overwriting its files.
std::string freePhotoName() {
    // The stem is read once, so all candidates share it even if the clock moves on to the next
    // second during the loop.
    const std::string stem = Common::sharedManager().getUPloadFileName();
    // Looks in the photo folder alone; the thumbnail and cell copies take the same name and follow
    // its choice. A missing folder gives no path and counts as unused, which lets the loop end.
    const auto used = [](const std::string& name) {
        const auto path = SyncFolders::fileIn(SyncFolders::photoFolder(), name);
        return path && FileManager::defaultManager().fileExists(*path);
    };
    std::string name = stem + ".jpg";
    // With stem.jpg and stem_1.jpg on disk, the loop tries suffixes 1 and 2 and returns
    // stem_2.jpg.
    for (int suffix = 1; used(name); ++suffix) name = stem + "_" + std::to_string(suffix) + ".jpg";
    return name;
}

// The photo's three copies; a folder that is missing loses its copy
// silently, and the upload of the main copy then fails in the queue.
void writePhotoCopies(const Image& image, const std::string& name) {
    // The thumbnail is the picture passed through JPEG at quality 0 and decoded again. Nothing
    // here resizes it, so its saving comes from the compression and not from fewer pixels.
    const auto small = graphics::JpegCodec::encode(image, 0);
    const auto smallImage = small ? graphics::JpegCodec::decode(*small, {}).image : std::nullopt;
    // Under 160 pixels a photo is its own cell thumbnail.
    const double divisor = std::max(1, image.pixelWidth() / MasterListUploads::kCellThumbnailWidth);
    // The divisor is a whole number, as the int division truncates: 2048 pixels give 12, and at
    // one pixel a point the box is about 170.7 wide, not 160. Width and height share the divisor,
    // so the proportions stay.
    const auto cell =
        ImageHelper::imageFitInSize(image, {image.size().width / divisor, image.size().height / divisor});
    // This is the copy that queuePhotoUpload hands to the queue. The same name in all three
    // folders ties the small copies to it.
    writeJpeg(SyncFolders::fileIn(SyncFolders::photoFolder(), name), image, MasterListUploads::kMainCopyQuality);
    writeJpeg(SyncFolders::fileIn(SyncFolders::thumbnailFolder(), name), smallImage, 0);
    writeJpeg(SyncFolders::fileIn(SyncFolders::cellFolder(), name), cell, 0);
}

}  // namespace

// make_shared is needed because the flows call weak_from_this(); in an object with no shared owner
// that pointer is empty, and the handlers would silently do nothing.
std::shared_ptr<MasterListUploads> MasterListUploads::make(Hooks hooks) {
    return std::make_shared<MasterListUploads>(std::move(hooks));
}

MasterListUploads::MasterListUploads(Hooks hooks) : hooks_(std::move(hooks)) {}

// The handlers' weak pointers already make late notifications harmless. Removing them also clears
// registrations kept under this address, which a later object may reuse.
MasterListUploads::~MasterListUploads() { NotificationCenter::defaultCenter().removeObserver(this); }

// Each name is observed once, however often a flow starts.
void MasterListUploads::observe(const std::string& name, void (MasterListUploads::*action)()) {
    const std::weak_ptr<MasterListUploads> weak = weak_from_this();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Without the removal, two camera flows in a row would leave two handlers, and one accepted
    // upload would press the transfer row twice.
    center.removeObserver(this, name);
    center.addObserver(this, name, nullptr, [weak, action](const Notification&) {
        // The locked pointer keeps the object alive until the action returns.
        if (auto uploads = weak.lock()) ((*uploads).*action)();
    });
}

// Each name registered here must also be in the list of stopObservingUploadChoices, or its handler
// stays active after the master list's view is unloaded.
void MasterListUploads::observeUploadChoices() {
    observe(kTakePhotoUploadNotification, &MasterListUploads::takePhotoUpload);
    observe(kUploadExistPhotoNotification, &MasterListUploads::uploadExistPhoto);
    observe(kUploadExistVideoNotification, &MasterListUploads::uploadExistVideo);
    observe(kTakePhotoUploadCancelNotification, &MasterListUploads::takePhotoUploadCancel);
}

void MasterListUploads::stopObservingUploadChoices() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const char* name : {kTakePhotoUploadNotification, kUploadExistPhotoNotification,
                             kUploadExistVideoNotification, kTakePhotoUploadCancelNotification})
        center.removeObserver(this, name);
}

// Shared by the camera and movie flows, which call it after their source check, so a refused flow
// adds no observer. The album flow waits for kImageFinish instead.
void MasterListUploads::observeUploadAccepted() {
    observe(kUploadTaskFinished, &MasterListUploads::dismissPopoverAndShowUpDownloader);
    observe(kUploadSingleFinished, &MasterListUploads::uploadFinished);
}

void MasterListUploads::creatPicFile() {
    const auto folder = SyncFolders::photoFolder();
    const FileManager& files = FileManager::defaultManager();
    // A folder that cannot be listed is taken as not there. With no folder path nothing is
    // created.
    if (folder && !files.contentsOfDirectory(*folder)) files.createDirectory(*folder, true);
}

void MasterListUploads::addPhotoView() {
    bottomBarImageView_ = std::make_shared<UIImageView>(kBottomBarFrame);
    bottomBarImageView_->setImage(UIImage::imageNamed(kBottomBarImage));
}

// Serves both as the handler of the cancel notification and as the first step of each flow, so the
// choice popover is told to go before a picker or an alert comes up.
void MasterListUploads::takePhotoUploadCancel() {
    if (hooks_.dismissUploadChoicePopover) hooks_.dismissUploadChoicePopover();
}

void MasterListUploads::takePhotoUpload() {
    takePhotoUploadCancel();
    // The check comes before any observer or picker is set up, so a device without a camera gets
    // the alert and the members keep their earlier values.
    if (!UIImagePickerController::isSourceTypeAvailable(SourceType::Camera)) {
        Common::showAlertView(kNoCameraTitle, kNoCameraMessage, {}, std::string(kOkTitle), std::nullopt);
        return;
    }
    observeUploadAccepted();
    currentPickerController_ = std::make_shared<UIImagePickerController>();
    currentPickerController_->setSourceType(SourceType::Camera);
    currentPickerController_->setDelegate(weak_from_this());
    currentPickerController_->setModalTransitionStyle(UIModalTransitionStyle::FlipHorizontal);
    if (auto presenter = hooks_.modalPresenter.lock()) presenter->presentModalViewController(currentPickerController_, false);
}

void MasterListUploads::uploadExistPhoto() {
    takePhotoUploadCancel();
    // The flag is set before the picker exists and is cleared in
    // dismissPopoverAndShowUpDownloader.
    AppContextManagement::shareAppContextManagement().setIsFromRoot(true);
    observe(kImageFinish, &MasterListUploads::dismissPopoverAndShowUpDownloader);
    auto picker = std::make_shared<ApAlbumPickerController>();
    // The member keeps the popover alive after this method returns and lets
    // dismissPopoverAndShowUpDownloader close it later.
    albumPopover_ = std::make_shared<UIPopoverController>(std::make_shared<UINavigationController>(picker));
    presentPickerPopover(albumPopover_);
}

void MasterListUploads::uploadExistVideo() {
    takePhotoUploadCancel();
    if (!UIImagePickerController::isSourceTypeAvailable(SourceType::PhotoLibrary)) {
        Common::showAlertView(kNoLibraryTitle, kNoLibraryMessage, {}, std::string(kOkTitle), std::nullopt);
        return;
    }
    observeUploadAccepted();
    Videopicker_ = std::make_shared<UIImagePickerController>();
    Videopicker_->setSourceType(SourceType::PhotoLibrary);
    // With movies as the sole media type, a pick from this picker reaches the movie branch of
    // imagePickerController.
    Videopicker_->setMediaTypes({UIImagePickerController::kMediaTypeMovie});
    Videopicker_->setDelegate(weak_from_this());
    Videopicker_->setAllowsEditing(false);
    // Kept apart from albumPopover_ because cancelling the movie picker closes this popover alone.
    popover_ = std::make_shared<UIPopoverController>(Videopicker_);
    presentPickerPopover(popover_);
}

// Without a master list there is nothing to title or anchor to, and the popover stays unshown.
void MasterListUploads::presentPickerPopover(const std::shared_ptr<UIPopoverController>& popover) {
    popover->setPopoverContentSize(kPickerPopoverSize);
    auto master = hooks_.masterList.lock();
    if (!master) return;
    master->setTitle(kPickerTitle);
    auto navigation = master->navigationController();
    // A popover needs an anchor that is on screen, so nothing is presented while the master's view
    // is outside a window. The title has changed by then all the same.
    if (master->view()->window() && navigation)
        popover->presentPopoverFromRect(kPickerPopoverAnchor, *navigation->view(), UIPopoverArrowDirectionLeft, true);
}

// The common end of the flows, reached through kUploadTaskFinished for camera and movie and
// through kImageFinish for the album.
void MasterListUploads::dismissPopoverAndShowUpDownloader() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The observers go first, so a further notification of either kind does not press the transfer
    // row again until a new flow registers them.
    center.removeObserver(this, kUploadTaskFinished);
    center.removeObserver(this, kImageFinish);
    // Which flow ended is not recorded, so both popovers are tried; one that was not created yet
    // is null.
    for (const auto& popover : {albumPopover_, popover_})
        if (popover) popover->dismissPopoverAnimated(false);
    // The hook runs before isFromRoot is cleared, so in the album flow it still finds the flag
    // set.
    if (hooks_.pressTransferRow) hooks_.pressTransferRow();
    AppContextManagement::shareAppContextManagement().setIsFromRoot(false);
}

void MasterListUploads::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    // The movie picker sits in a popover while the camera is presented modally, so each has to be
    // closed in its own way. Comparing addresses tells them apart.
    if (&picker == Videopicker_.get() && popover_) popover_->dismissPopoverAnimated(true);
    else picker.dismissModalViewControllerAnimated(true);
    // Takes back what observeUploadAccepted registered; otherwise an upload from elsewhere that
    // finished later would press the transfer row for a cancelled pick.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, kUploadTaskFinished);
    center.removeObserver(this, kUploadSingleFinished);
}

void MasterListUploads::imagePickerController(UIImagePickerController& picker, const DictRef& info) {
    // A null dictionary gives a type that matches neither branch, which is why copyMovie can use
    // info without a null check.
    const std::string type = info ? info->get(UIImagePickerController::kMediaTypeKey).string() : std::string();
    if (type == UIImagePickerController::kMediaTypeImage) {
        // Camera and album pictures arrive with the same media type, so the picker's title
        // decides: the albums title leads to a preview and anything else is handled as a camera
        // shot.
        if (picker.title() == UIImagePickerController::kPhotoAlbumsTitle) showPhotoPreview(picker, info);
        else takeCameraPhoto(info);
    } else if (type == UIImagePickerController::kMediaTypeMovie) {
        // Only starts the copy, which goes on after the popover has closed. The popover closes
        // even when copyMovie takes nothing.
        copyMovie(info);
        if (popover_) popover_->dismissPopoverAnimated(true);
    }
}

// Shows the picture without queueing it. The picker is itself a navigation controller, so the
// preview is pushed on top of the album list.
void MasterListUploads::showPhotoPreview(UIImagePickerController& picker, const DictRef& info) {
    const auto image = pickedImage(info);
    if (!image) return;
    auto imageView = std::make_shared<UIImageView>(std::make_shared<UIImage>(*image));
    auto scrollView = std::make_shared<UIScrollView>(CGRect{{0, 0}, image->size()});
    scrollView->setBackgroundColor(UIColor::blackColor());
    scrollView->setClipsToBounds(true);
    scrollView->setScrollEnabled(true);
    // The content has the picture's own size, so a picture larger than the visible area is panned
    // and not shrunk.
    scrollView->setContentSize(image->size());
    scrollView->addSubview(imageView);
    auto preview = std::make_shared<UIViewController>();
    preview->setView(scrollView);
    picker.pushViewController(preview, true);
}

// The transfer manager opens at once, before the queue has the upload.
void MasterListUploads::takeCameraPhoto(const DictRef& info) {
    const auto image = pickedImage(info);
    if (!image) return;
    // A non-empty list is what isSavingPhoto reports as work in progress; queuePhotoUpload empties
    // it at the end. The picture must be in the list before savePhotos reads it, as at() throws
    // for a missing index.
    tempPictures_.push_back(*image);
    savePhotos(0);
    if (hooks_.rootPushToProgressView) hooks_.rootPushToProgressView();
}

// The files are written on a worker; the picker, the album and the queue
// are served on the main thread.
void MasterListUploads::savePhotos(std::size_t index) {
    // Copied out on the main thread, so the worker does not touch tempPictures_, which the main
    // thread changes.
    const Image photo = tempPictures_.at(index);
    const std::weak_ptr<MasterListUploads> weak = weak_from_this();
    // The worker does not keep the object alive. If the object goes meanwhile, the files are still
    // written and just the queueing is dropped.
    DispatchQueue::global()->async([weak, photo] {
        const std::string name = freePhotoName();
        // The scaled picture, not the original, is the source of all three files and of the copy
        // in the album.
        const Image image = Common::sharedManager().scaleImage(photo);
        writePhotoCopies(image, name);
        performOnMain([weak, name, image] {
            if (auto uploads = weak.lock()) uploads->queuePhotoUpload(name, image);
        });
    });
}

void MasterListUploads::queuePhotoUpload(const std::string& name, const Image& image) {
    // The camera is dismissed here, after the files are written, and not when the picture is
    // taken.
    if (currentPickerController_) currentPickerController_->dismissModalViewControllerAnimated(false);
    UIImageWriteToSavedPhotosAlbum(std::make_shared<UIImage>(image), nullptr);
    AppContextManagement& app = AppContextManagement::shareAppContextManagement();
    auto info = std::make_shared<UploadInfo>(app.userID().value_or(""), std::nullopt, app.photoCatalogID(),
                                             Common::sharedManager().getLogoBySuffix("jpg"), TransferTypePhoto);
    // Set before addUploadInfo, so the queue receives the task already marked.
    info->setIsSpecialTask(true);
    // Built by the same call as in writePhotoCopies, so task and file agree. A missing folder
    // gives an empty path here.
    const auto path = SyncFolders::fileIn(SyncFolders::photoFolder(), name);
    info->addUploadConent(std::make_shared<UploadContentInfo>(path.value_or(""), name, kPhotoDescription));
    Uploader& uploader = Uploader::sharedUploaderWithTarget(this);
    // The task has to be in the queue before upload() starts it.
    uploader.addUploadInfo(info);
    uploader.upload();
    // Comes last, so isSavingPhoto stays true until the upload is queued.
    tempPictures_.clear();
}

// The picker reports each screen it is about to show, whether camera or library. Screens without
// the camera's views fall out at the first check of addSomeElements.
void MasterListUploads::navigationControllerWillShowViewController(UINavigationController&,
                                                                   UIViewController& viewController, bool) {
    addSomeElements(viewController);
}

// Searches depth first, the view itself before its subviews, and returns the first match or null.
// A null view is accepted, so calls can be nested.
std::shared_ptr<UIView> MasterListUploads::findView(const std::shared_ptr<UIView>& view, const std::string& className) {
    if (!view) return nullptr;
    // typeid on a reference to the object yields its dynamic class. The match is exact, so a
    // subclass of the wanted class is not found under its parent's name.
    const UIView& shown = *view;
    if (unqualifiedClassName(typeid(shown)) == className) return view;
    for (const auto& subview : view->subviews())
        if (auto found = findView(subview, className)) return found;
    return nullptr;
}

void MasterListUploads::addSomeElements(UIViewController& viewController) {
    // If PLCameraView is absent the inner call returns null and so does the outer one, which
    // leaves one result to check.
    const auto bar = findView(findView(viewController.view(), "PLCameraView"), "PLCropOverlayBottomBar");
    // Subview 0 holds the retake and use buttons and subview 1 is the shutter bar, so both must
    // exist before they are indexed.
    if (!bar || bar->subviews().size() < 2) return;
    // Yields null for an index past the end or a view that is not a button, so a bar laid out
    // differently keeps its own titles.
    const auto button = [](const std::shared_ptr<UIView>& parent, std::size_t index) {
        return parent->subviews().size() > index ? std::dynamic_pointer_cast<UIButton>(parent->subviews()[index])
                                                 : nullptr;
    };
    const auto& reviewButtons = bar->subviews()[0];
    if (auto retake = button(reviewButtons, 0)) retake->setTitle(std::string(kRetakeTitle));
    if (auto use = button(reviewButtons, 1)) use->setTitle(std::string(kUseTitle));
    const auto shutterBar = std::dynamic_pointer_cast<UIImageView>(bar->subviews()[1]);
    if (!shutterBar) return;
    shutterBar->setImage(UIImage::imageNamed(kBottomBarImage));
    const UIControl::Action hide = [this](UIControl&) { hideTouchView(); };
    if (auto shutter = button(shutterBar, 0)) shutter->addTarget(weak_from_this(), hide);
    if (auto cancel = button(shutterBar, 1)) {
        cancel->setTitle(std::string(kCancelTitle));
        cancel->addTarget(weak_from_this(), hide);
    }
}

// False before the first movie, when copy_ is still null.
bool MasterListUploads::isCopying() const { return copy_ && copy_->running(); }

// One copy at a time: a movie picked during a copy is not taken.
void MasterListUploads::copyMovie(const DictRef& info) {
    // Must come before filePath_ is assigned: the running copy's completion reads filePath_, and a
    // new value would queue the wrong file.
    if (isCopying()) return;
    // One name serves movie and thumbnail, which differ in their suffix alone.
    const std::string name = MovieUploadFiles::takeName();
    filePath_ = MovieUploadFiles::inDocuments(name + MovieUploadFiles::kMovieSuffix);
    const auto url = Url::parse(info->get(UIImagePickerController::kMediaURLKey).string());
    if (!url) return;
    const std::string thumbnailPath = MovieUploadFiles::inDocuments(name + MovieUploadFiles::kThumbnailSuffix);
    MovieUploadFiles::writeThumbnail(*url, thumbnailPath);
    // The copy reads from a file path, so other kinds of URL end here.
    if (!url->isFileURL()) return;
    const std::weak_ptr<MasterListUploads> weak = weak_from_this();
    // A copy that fails queues nothing, and neither does one that ends after this object has gone.
    copy_ = MovieUploadCopy::start(url->path(), filePath_, [weak, name](bool copied) {
        auto uploads = weak.lock();
        if (uploads && copied) uploads->queueMovieUpload(name + MovieUploadFiles::kMovieSuffix);
    });
}

// Where uploads are not allowed now the queue starts without the copy, which
// goes at the next launch as no upload refers to it.
void MasterListUploads::queueMovieUpload(const std::string& name) {
    AppContextManagement& app = AppContextManagement::shareAppContextManagement();
    Uploader& uploaderMov = Uploader::sharedUploaderWithTarget(this);
    if (UpDownloaderCommon::allowUploadBackup()) {
        auto info = std::make_shared<UploadInfo>(app.userID().value_or(""), std::nullopt, app.videoCatalogID(),
                                                 Common::sharedManager().getLogoBySuffix("mov"), TransferTypeVideo);
        // filePath_ still belongs to name, because copyMovie built both from one value and refuses
        // a second movie while a copy runs.
        info->addUploadConent(std::make_shared<UploadContentInfo>(filePath_, name, kMovieDescription));
        uploaderMov.addUploadInfo(info);
    }
    uploaderMov.upload();
    // Reached from the copy's own callback, so copy_ is closed but not reset; dropping it here
    // could destroy the object whose code is still running.
    closeIOStreams();
}

// The null check allows a call before any movie was picked.
void MasterListUploads::closeIOStreams() {
    if (copy_) copy_->close();
}

}  // namespace velora::app
