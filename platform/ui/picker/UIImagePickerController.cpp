/*
 * Runs a photo, movie or camera picker as a navigation stack whose first screen depends on the
 * source type. That screen is built when the picker first appears and again when the source or
 * media types change. Taps, captures and tests go through pickFile: a photo is decoded at once and
 * reported on a later run loop turn, while a movie is first copied piece by piece into the
 * temporary folder. Each asynchronous step holds the picker weakly and checks again that it is
 * shown before the delegate hears anything. movieCopy_ is the state these steps share: while it is
 * set, further picks are refused, and clearing it ends the copy.
 */
#include "platform/ui/picker/UIImagePickerController.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string_view>

#include "platform/crypto/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/LibraryImage.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/picker/PickerAlbumsController.h"
#include "platform/ui/picker/PickerAssetsController.h"
#include "platform/ui/picker/PickerCameraController.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

using stores::PhotoLibraryFolder;

// Indexed by the numeric value of SourceType: photo library, camera, saved photos. The order here
// must follow the enum.
std::atomic<bool> gAvailable[3] = {true, false, true};
std::atomic<bool> gAutorotates{true};
// The name of every movie copy starts so, which tells them from the other
// files of the temporary folder.
const std::string kCopyPrefix = "trim.";

// Weak references, so the list does not keep a picker alive. A picker enters when it first builds
// its root rather than in its constructor, because shared_from_this needs an owning shared_ptr.
std::vector<std::weak_ptr<UIImagePickerController>>& madePickers() {
    static std::vector<std::weak_ptr<UIImagePickerController>> pickers;
    return pickers;
}

}  // namespace

bool UIImagePickerController::isSourceTypeAvailable(SourceType source) { return gAvailable[static_cast<int>(source)]; }

void UIImagePickerController::setSourceTypeAvailable(SourceType source, bool available) {
    gAvailable[static_cast<int>(source)] = available;
}

bool UIImagePickerController::shouldAutorotate() { return gAutorotates; }

void UIImagePickerController::setAutorotates(bool autorotates) { gAutorotates = autorotates; }

UIImagePickerController::UIImagePickerController() { setContentSizeForViewInPopover({320, 480}); }

std::string UIImagePickerController::title() const {
    // A title that was set wins over the default, even when it is an empty string.
    if (title_) return *title_;
    return sourceType_ == SourceType::Camera ? "" : kPhotoAlbumsTitle;
}

// Before the first appearance the value is just stored, so an owner can set source and media types
// in either order and still have the first screen built once, by viewWillAppear.
void UIImagePickerController::setSourceType(SourceType source) {
    sourceType_ = source;
    if (rootBuilt_) buildRoot();
}

void UIImagePickerController::setMediaTypes(std::vector<std::string> types) {
    mediaTypes_ = std::move(types);
    if (rootBuilt_) buildRoot();
}

// The same object serves as picker delegate and navigation delegate. The copy for delegate_ is
// taken first because the parameter is then moved to the base class.
void UIImagePickerController::setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> delegate) {
    delegate_ = delegate;
    UINavigationController::setDelegate(std::move(delegate));
}

void UIImagePickerController::viewWillAppear(bool animated) {
    // Built before the base class handles the appearance, so that the stack already has its first
    // screen by then.
    if (!rootBuilt_) buildRoot();
    UINavigationController::viewWillAppear(animated);
}

void UIImagePickerController::viewWillDisappear(bool animated) {
    // A progress report still on its way then finds movieCopy_ empty in moviePieceCopied and stops
    // there.
    movieCopy_.reset();
    UINavigationController::viewWillDisappear(animated);
}

// Turns the media types into the filter for the album list and the grid. Image and movie together
// give AllAssets and movie alone gives AllVideos; any other list, an empty one included, gives
// AllPhotos.
stores::AssetsGroup::Filter UIImagePickerController::assetsFilter() const {
    const auto wants = [this](const char* type) {
        return std::find(mediaTypes_.begin(), mediaTypes_.end(), type) != mediaTypes_.end();
    };
    if (wants(kMediaTypeImage) && wants(kMediaTypeMovie)) return stores::AssetsGroup::Filter::AllAssets;
    return wants(kMediaTypeMovie) ? stores::AssetsGroup::Filter::AllVideos : stores::AssetsGroup::Filter::AllPhotos;
}

// The item is held by a screen that the picker itself holds, so the handler captures the picker
// weakly; a strong capture would close a cycle and keep the picker alive.
std::shared_ptr<UIBarButtonItem> UIImagePickerController::cancelItem() {
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    return std::make_shared<UIBarButtonItem>(kCancelTitle, UIBarButtonItemStyle::Bordered, weak,
                                             [weak](UIBarButtonItem&) {
                                                 if (auto picker = weak.lock()) picker->cancel();
                                             });
}

// Replaces the whole stack with a fresh first screen, so a grid pushed by openGroup goes too when
// the source or media types change while the picker is open.
void UIImagePickerController::buildRoot() {
    rootBuilt_ = true;
    auto self = std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    // A rebuild must not list the picker twice, or shownPickers would return it twice. Entries of
    // destroyed pickers are dropped whenever a new one is added, which keeps the list from
    // growing.
    if (std::none_of(madePickers().begin(), madePickers().end(),
                     [&](const auto& made) { return made.lock() == self; })) {
        std::erase_if(madePickers(), [](const auto& made) { return made.expired(); });
        madePickers().push_back(self);
    }
    std::shared_ptr<UIViewController> root;
    if (sourceType_ == SourceType::Camera) {
        root = std::make_shared<PickerCameraController>(self);
        // The camera screen goes without a navigation bar. The other branches show the bar again
        // explicitly, since the picker may have been switched over from the camera.
        setNavigationBarHidden(true);
    } else if (sourceType_ == SourceType::SavedPhotosAlbum) {
        auto saved = std::make_shared<stores::AssetsGroup>(PhotoLibraryFolder::shared()->catalog(), "");
        saved->setAssetsFilter(assetsFilter());
        root = std::make_shared<PickerAssetsController>(self, saved);
        setNavigationBarHidden(false);
    } else {
        root = std::make_shared<PickerAlbumsController>(self, assetsFilter());
        root->setTitle(title());
        setNavigationBarHidden(false);
    }
    root->navigationItem().setRightBarButtonItem(cancelItem());
    setViewControllers({root});
}

void UIImagePickerController::openGroup(const stores::AssetsGroupRef& group) {
    auto grid = std::make_shared<PickerAssetsController>(
        std::static_pointer_cast<UIImagePickerController>(shared_from_this()), group);
    grid->navigationItem().setRightBarButtonItem(cancelItem());
    pushViewController(grid, true);
}

// isViewLoaded is asked first, so that the question alone does not touch view() before there is
// one.
bool UIImagePickerController::isShown() { return isViewLoaded() && view()->window() != nullptr; }

std::vector<std::shared_ptr<UIImagePickerController>> UIImagePickerController::shownPickers() {
    std::vector<std::shared_ptr<UIImagePickerController>> shown;
    for (const auto& made : madePickers()) {
        if (auto picker = made.lock(); picker && picker->isShown()) shown.push_back(picker);
    }
    return shown;
}

// Gives kMediaTypeImage or kMediaTypeMovie, or null when the file is neither a photo nor a video
// or its type is not among mediaTypes_. The result points at a constant, so callers need not copy
// it.
const char* UIImagePickerController::mediaTypeOf(const std::string& path) const {
    const PhotoLibraryFolder::Kind kind = PhotoLibraryFolder::kindOf(path);
    const char* type = kind == PhotoLibraryFolder::Kind::Photo   ? kMediaTypeImage
                       : kind == PhotoLibraryFolder::Kind::Video ? kMediaTypeMovie
                                                                 : nullptr;
    if (!type || std::find(mediaTypes_.begin(), mediaTypes_.end(), type) == mediaTypes_.end()) return nullptr;
    return type;
}

// True means that the pick was accepted, not that the delegate has heard of it. A photo can still
// be dropped in deliverLater, and a movie in moviePieceCopied, if the picker is gone by then.
bool UIImagePickerController::pickFile(const std::string& path) {
    assertMainThread();
    if (!isShown() || !isSourceTypeAvailable(sourceType_) || movieCopy_) return false;
    const char* type = mediaTypeOf(path);
    if (!type) return false;
    // Compared as a string_view so that the characters decide and not the addresses of the two
    // literals.
    if (type == std::string_view(kMediaTypeMovie)) return pickMovie(path);
    auto image = stores::LibraryImage::fromFile(path);
    if (!image) return false;
    deliverLater(Dict::make({{kMediaTypeKey, type}, {kOriginalImageKey, Value(ObjectRef(image))}}));
    return true;
}

// The platform hands over a copy of the movie, which the picker's owner may
// move or delete.
bool UIImagePickerController::pickMovie(const std::string& path) {
    // Eight random bytes become sixteen hex digits, so a name reads as the prefix, those digits
    // and the source's extension. The prefix is what removeLeftoverCopies looks for.
    const std::string copy = (std::filesystem::path(Paths::temporaryDirectory()) /
                              (kCopyPrefix + crypto::Hex::encode(crypto::SecureRandom::bytes(8), crypto::Hex::Case::Upper) +
                               "." + PhotoLibraryFolder::extensionOf(path)))
                                 .string();
    auto started = std::make_unique<PickedMovieCopy>(path, copy);
    // Tested before the copy is stored: a copy that could not start leaves movieCopy_ empty, and
    // the next pick is not refused.
    if (started->failed()) return false;
    movieCopy_ = std::move(started);
    postMoviePiece();
    return true;
}

// Asks for one piece. moviePieceCopied calls this again while the progress is Copying, so there is
// one request at a time and a cancel takes effect between two pieces.
void UIImagePickerController::postMoviePiece() {
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    movieCopy_->copyPiece([weak](PickedMovieCopy::Progress progress) {
        if (auto picker = weak.lock()) picker->moviePieceCopied(progress);
    });
}

void UIImagePickerController::moviePieceCopied(PickedMovieCopy::Progress progress) {
    // The copy was dropped, by cancel or viewWillDisappear, after this piece had been requested.
    if (!movieCopy_) return;
    if (!isShown()) return movieCopy_.reset();
    switch (progress) {
    case PickedMovieCopy::Progress::Copying: return postMoviePiece();
    case PickedMovieCopy::Progress::Failed: return movieCopy_.reset();
    case PickedMovieCopy::Progress::Copied: break;
    }
    // Done with once the delegate returns: the copy goes with it.
    const std::unique_ptr<PickedMovieCopy> copied = std::move(movieCopy_);
    // movieCopy_ is already empty here. A delegate that dismisses the picker from this call, and
    // so triggers viewWillDisappear, does not take away the file it is being handed, because the
    // local variable still holds the copy.
    const DictRef info = Dict::make({{kMediaTypeKey, kMediaTypeMovie}, {kMediaURLKey, "file://" + copied->target()}});
    if (auto delegate = this->delegate()) delegate->imagePickerController(*this, info);
}

// Puts the report on a later turn, so pickFile returns to its caller before the delegate runs.
// Whether the picker is shown is checked on that turn, since it may have been dismissed in
// between.
void UIImagePickerController::deliverLater(const DictRef& info) {
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    RunLoop::main().post([weak, info] {
        auto picker = weak.lock();
        if (!picker || !picker->isShown()) return;
        if (auto delegate = picker->delegate()) delegate->imagePickerController(*picker, info);
    });
}

// Goes by the name prefix alone, so a copy still being made would be removed as well; hence the
// call belongs at launch, before a pick. A folder that cannot be listed counts as empty.
void UIImagePickerController::removeLeftoverCopies() {
    const FileManager& files = FileManager::defaultManager();
    const std::string folder = Paths::temporaryDirectory();
    for (const std::string& name : files.contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        if (name.starts_with(kCopyPrefix)) files.removeItem(folder + "/" + name);
    }
}

bool UIImagePickerController::capturePicture(const std::string& path) {
    if (sourceType_ != SourceType::Camera) return false;
    // Movies are refused here even if the media types would allow them, since a capture stands for
    // a still picture.
    if (PhotoLibraryFolder::kindOf(path) != PhotoLibraryFolder::Kind::Photo) return false;
    return pickFile(path);
}

void UIImagePickerController::cancel() {
    // The copy ends at once, while the delegate hears of the cancel a turn later. A movie that is
    // still being copied can thus no longer be delivered between the two.
    movieCopy_.reset();
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    RunLoop::main().post([weak] {
        auto picker = weak.lock();
        if (!picker || !picker->isShown()) return;
        if (auto delegate = picker->delegate()) delegate->imagePickerControllerDidCancel(*picker);
    });
}

}  // namespace velora::platform::ui
