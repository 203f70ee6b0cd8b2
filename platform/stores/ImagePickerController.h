#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/stores/ImagePickerControllerDelegate.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The model of the platform's photo and camera picker: its source, media
// types, editing switch, title and delegate, and whether it is shown. The
// view layer will draw a shown picker; until then present() only lists it in
// presentedPickers(), where a test (or a user, later) chooses a file or
// cancels. Which sources exist is a process-wide switch: the photo library
// and the saved photos exist, a camera does not until switched on.
//
// Main thread only. Make pickers with std::make_shared; a shown picker is
// kept by the list of shown pickers until dismissed. The delegate is not
// owned.
class ImagePickerController : public std::enable_shared_from_this<ImagePickerController> {
public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    static constexpr const char* kMediaTypeKey = "UIImagePickerControllerMediaType";
    static constexpr const char* kOriginalImageKey = "UIImagePickerControllerOriginalImage";
    static constexpr const char* kMediaURLKey = "UIImagePickerControllerMediaURL";
    static constexpr const char* kMediaTypeImage = "public.image";
    static constexpr const char* kMediaTypeMovie = "public.movie";
    static constexpr const char* kPhotoAlbumsTitle = "Photo Albums";

    static bool isSourceTypeAvailable(SourceType source);
    static void setSourceTypeAvailable(SourceType source, bool available);

    SourceType sourceType() const { return sourceType_; }
    void setSourceType(SourceType source) { sourceType_ = source; }
    // ["public.image"] until set.
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allowed) { allowsEditing_ = allowed; }
    // "Photo Albums" for a library picker, empty for the camera, until set.
    std::string title() const;
    void setTitle(std::string title) { title_ = std::move(title); }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isPresented() const { return presented_; }
    void present();
    void dismiss();
    // Shown pickers, the earliest first.
    static std::vector<std::shared_ptr<ImagePickerController>> presentedPickers();

    // A user's choice of a file, reaching the delegate on the next turn of
    // the main run loop while the picker is still shown: a photo (JPEG, PNG,
    // GIF) as "public.image" with its original image, a movie (MOV, MP4, M4V)
    // as "public.movie" with the file URL of a copy in the temporary folder.
    // False, and nothing reaches the delegate, when the picker is not shown,
    // its source is not available, the file cannot be read or its kind is
    // not among the media types.
    bool pickFile(const std::string& path);
    // A user's cancel, on the next turn while the picker is still shown.
    void cancel();

private:
    SourceType sourceType_ = SourceType::PhotoLibrary;
    std::vector<std::string> mediaTypes_{kMediaTypeImage};
    bool allowsEditing_ = false;
    std::optional<std::string> title_;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    bool presented_ = false;

    DictRef infoFor(const std::string& path) const;
};

}  // namespace velora::platform::stores
