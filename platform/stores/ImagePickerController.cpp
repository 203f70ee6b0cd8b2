/*
 * Keeps the list of shown pickers and turns a chosen file into the dictionary the delegate
 * receives. pickFile() checks the picker and builds that dictionary at once, so a refusal is known
 * to the caller, then posts delivery to the main run loop; cancel() posts in the same way. Neither
 * one dismisses the picker, which stays listed until dismiss().
 */
#include "platform/stores/ImagePickerController.h"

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

namespace velora::platform::stores {

namespace {

// Indexed by the numeric value of SourceType, so the order must follow that enum.
std::atomic<bool> gAvailable[3] = {true, false, true};

std::vector<std::shared_ptr<ImagePickerController>>& shown() {
    static std::vector<std::shared_ptr<ImagePickerController>> pickers;
    return pickers;
}

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType source) { return gAvailable[static_cast<int>(source)]; }

void ImagePickerController::setSourceTypeAvailable(SourceType source, bool available) {
    gAvailable[static_cast<int>(source)] = available;
}

std::string ImagePickerController::title() const {
    // A title set to the empty string counts as set and is returned as it is.
    if (title_) return *title_;
    return sourceType_ == SourceType::Camera ? "" : kPhotoAlbumsTitle;
}

void ImagePickerController::present() {
    // Without this check a second call would list the picker twice.
    if (presented_) return;
    presented_ = true;
    shown().push_back(shared_from_this());
}

void ImagePickerController::dismiss() {
    if (!presented_) return;
    presented_ = false;
    // The list may hold the last reference, so the flag is cleared first and no member is touched
    // after the erase.
    std::erase(shown(), shared_from_this());
}

// Returns a copy, so a caller can dismiss pickers while going through it.
std::vector<std::shared_ptr<ImagePickerController>> ImagePickerController::presentedPickers() { return shown(); }

DictRef ImagePickerController::infoFor(const std::string& path) const {
    PhotoLibraryFolder::Kind kind = PhotoLibraryFolder::kindOf(path);
    const char* type = kind == PhotoLibraryFolder::Kind::Photo   ? kMediaTypeImage
                       : kind == PhotoLibraryFolder::Kind::Video ? kMediaTypeMovie
                                                                 : nullptr;
    // A file that is neither photo nor movie has no type and is refused before the media types are
    // searched.
    if (!type || std::find(mediaTypes_.begin(), mediaTypes_.end(), type) == mediaTypes_.end()) return nullptr;
    if (kind == PhotoLibraryFolder::Kind::Photo) {
        auto image = LibraryImage::fromFile(path);
        if (!image) return nullptr;
        return Dict::make({{kMediaTypeKey, type}, {kOriginalImageKey, Value(ObjectRef(image))}});
    }
    // The platform hands over a copy of the movie, which the picker's owner may move or delete.
    std::string copy = (std::filesystem::path(Paths::temporaryDirectory()) /
                        ("trim." + Hex::encode(SecureRandom::bytes(8), Hex::Case::Upper) + "." +
                         PhotoLibraryFolder::extensionOf(path)))
                           .string();
    // The 8 random bytes give 16 hex digits, which keep copies of different picks apart.
    if (!FileManager::defaultManager().copyItem(path, copy)) return nullptr;
    return Dict::make({{kMediaTypeKey, type}, {kMediaURLKey, "file://" + copy}});
}

bool ImagePickerController::pickFile(const std::string& path) {
    if (!presented_ || !isSourceTypeAvailable(sourceType_)) return false;
    DictRef info = infoFor(path);
    if (!info) return false;
    // A weak reference, so that a waiting choice does not keep a dismissed picker alive.
    std::weak_ptr<ImagePickerController> weak = weak_from_this();
    RunLoop::main().post([weak, info] {
        auto picker = weak.lock();
        // Checked again because the picker may have been dismissed since the choice was posted.
        if (!picker || !picker->presented_) return;
        if (auto delegate = picker->delegate()) delegate->imagePickerController(*picker, info);
    });
    // True means the choice was queued; a dismissal or a missing delegate can still keep it from
    // arriving.
    return true;
}

void ImagePickerController::cancel() {
    std::weak_ptr<ImagePickerController> weak = weak_from_this();
    RunLoop::main().post([weak] {
        auto picker = weak.lock();
        if (!picker || !picker->presented_) return;
        if (auto delegate = picker->delegate()) delegate->imagePickerControllerDidCancel(*picker);
    });
}

}  // namespace velora::platform::stores
