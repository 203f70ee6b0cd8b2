#include "platform/ui/picker/UIImagePickerController.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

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

std::atomic<bool> gAvailable[3] = {true, false, true};
std::atomic<bool> gAutorotates{true};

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
    if (title_) return *title_;
    return sourceType_ == SourceType::Camera ? "" : kPhotoAlbumsTitle;
}

void UIImagePickerController::setSourceType(SourceType source) {
    sourceType_ = source;
    if (rootBuilt_) buildRoot();
}

void UIImagePickerController::setMediaTypes(std::vector<std::string> types) {
    mediaTypes_ = std::move(types);
    if (rootBuilt_) buildRoot();
}

void UIImagePickerController::setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> delegate) {
    delegate_ = delegate;
    UINavigationController::setDelegate(std::move(delegate));
}

void UIImagePickerController::viewWillAppear(bool animated) {
    if (!rootBuilt_) buildRoot();
    UINavigationController::viewWillAppear(animated);
}

stores::AssetsGroup::Filter UIImagePickerController::assetsFilter() const {
    const auto wants = [this](const char* type) {
        return std::find(mediaTypes_.begin(), mediaTypes_.end(), type) != mediaTypes_.end();
    };
    if (wants(kMediaTypeImage) && wants(kMediaTypeMovie)) return stores::AssetsGroup::Filter::AllAssets;
    return wants(kMediaTypeMovie) ? stores::AssetsGroup::Filter::AllVideos : stores::AssetsGroup::Filter::AllPhotos;
}

std::shared_ptr<UIBarButtonItem> UIImagePickerController::cancelItem() {
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    return std::make_shared<UIBarButtonItem>(kCancelTitle, UIBarButtonItemStyle::Bordered, weak,
                                             [weak](UIBarButtonItem&) {
                                                 if (auto picker = weak.lock()) picker->cancel();
                                             });
}

void UIImagePickerController::buildRoot() {
    rootBuilt_ = true;
    auto self = std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    if (std::none_of(madePickers().begin(), madePickers().end(),
                     [&](const auto& made) { return made.lock() == self; })) {
        std::erase_if(madePickers(), [](const auto& made) { return made.expired(); });
        madePickers().push_back(self);
    }
    std::shared_ptr<UIViewController> root;
    if (sourceType_ == SourceType::Camera) {
        root = std::make_shared<PickerCameraController>(self);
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

bool UIImagePickerController::isShown() { return isViewLoaded() && view()->window() != nullptr; }

std::vector<std::shared_ptr<UIImagePickerController>> UIImagePickerController::shownPickers() {
    std::vector<std::shared_ptr<UIImagePickerController>> shown;
    for (const auto& made : madePickers()) {
        if (auto picker = made.lock(); picker && picker->isShown()) shown.push_back(picker);
    }
    return shown;
}

DictRef UIImagePickerController::infoFor(const std::string& path) const {
    PhotoLibraryFolder::Kind kind = PhotoLibraryFolder::kindOf(path);
    const char* type = kind == PhotoLibraryFolder::Kind::Photo   ? kMediaTypeImage
                       : kind == PhotoLibraryFolder::Kind::Video ? kMediaTypeMovie
                                                                 : nullptr;
    if (!type || std::find(mediaTypes_.begin(), mediaTypes_.end(), type) == mediaTypes_.end()) return nullptr;
    if (kind == PhotoLibraryFolder::Kind::Photo) {
        auto image = stores::LibraryImage::fromFile(path);
        if (!image) return nullptr;
        return Dict::make({{kMediaTypeKey, type}, {kOriginalImageKey, Value(ObjectRef(image))}});
    }
    // The platform hands over a copy of the movie, which the picker's owner may move or delete.
    std::string copy = (std::filesystem::path(Paths::temporaryDirectory()) /
                        ("trim." + crypto::Hex::encode(crypto::SecureRandom::bytes(8), crypto::Hex::Case::Upper) + "." +
                         PhotoLibraryFolder::extensionOf(path)))
                           .string();
    if (!FileManager::defaultManager().copyItem(path, copy)) return nullptr;
    return Dict::make({{kMediaTypeKey, type}, {kMediaURLKey, "file://" + copy}});
}

bool UIImagePickerController::pickFile(const std::string& path) {
    assertMainThread();
    if (!isShown() || !isSourceTypeAvailable(sourceType_)) return false;
    DictRef info = infoFor(path);
    if (!info) return false;
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    RunLoop::main().post([weak, info] {
        auto picker = weak.lock();
        if (!picker || !picker->isShown()) return;
        if (auto delegate = picker->delegate()) delegate->imagePickerController(*picker, info);
    });
    return true;
}

bool UIImagePickerController::capturePicture(const std::string& path) {
    if (sourceType_ != SourceType::Camera) return false;
    if (PhotoLibraryFolder::kindOf(path) != PhotoLibraryFolder::Kind::Photo) return false;
    return pickFile(path);
}

void UIImagePickerController::cancel() {
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    RunLoop::main().post([weak] {
        auto picker = weak.lock();
        if (!picker || !picker->isShown()) return;
        if (auto delegate = picker->delegate()) delegate->imagePickerControllerDidCancel(*picker);
    });
}

}  // namespace velora::platform::ui
