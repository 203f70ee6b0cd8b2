#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/ui/picker/PickedMovieCopy.h"
#include "platform/ui/picker/UIImagePickerControllerDelegate.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The platform's photo and camera picker: a navigation controller over the
// photo library. From the library it first lists the albums (poster, name,
// count), then shows the chosen album's photos or movies, as its media types
// ask, in a grid; from the saved photos it starts at that grid. A tap on a
// picture picks it; "取消" on every screen cancels. From the camera (where
// one is available) it shows the camera view, whose capture a test gives as
// a picture file (capturePicture).
//
// Picks and cancels reach the delegate on a later turn of the main run
// loop while the picker is still shown (its view in a window): a photo
// (JPEG, PNG, GIF) as "public.image" with its original image, a movie (MOV,
// MP4, M4V) as "public.movie" with the file URL of a copy in the temporary
// folder. The copy is made a piece at a time off the main thread, so that
// the window answers while a large movie is copied; it lasts until the delegate returns (a delegate
// that keeps the movie opens or moves it then) and goes as well when the
// pick is cancelled or the picker taken away first. The delegate is the
// navigation delegate too, so it hears each screen the picker is about to
// show; it dismisses the picker itself.
//
// Which sources exist is a process-wide switch: the photo library and the
// saved photos exist; this machine has no camera, so it exists only where a
// test or a scene switches it on. Main thread only; make pickers with
// std::make_shared. The delegate is not owned.
class UIImagePickerController : public UINavigationController {
public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    static constexpr const char* kMediaTypeKey = "UIImagePickerControllerMediaType";
    static constexpr const char* kOriginalImageKey = "UIImagePickerControllerOriginalImage";
    static constexpr const char* kMediaURLKey = "UIImagePickerControllerMediaURL";
    static constexpr const char* kMediaTypeImage = "public.image";
    static constexpr const char* kMediaTypeMovie = "public.movie";
    static constexpr const char* kPhotoAlbumsTitle = "Photo Albums";
    static constexpr const char* kCancelTitle = "取消";

    static bool isSourceTypeAvailable(SourceType source);
    static void setSourceTypeAvailable(SourceType source, bool available);

    UIImagePickerController();

    SourceType sourceType() const { return sourceType_; }
    // Builds the picker's first screen anew.
    void setSourceType(SourceType source);
    // ["public.image"] until set.
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(std::vector<std::string> types);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allowed) { allowsEditing_ = allowed; }
    // "Photo Albums" for a library picker, empty for the camera, until set.
    std::string title() const;
    void setTitle(std::string title) { title_ = std::move(title); }
    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> delegate);

    // Whether its view is in a window.
    bool isShown();
    // Pickers that are shown, the earliest made first.
    static std::vector<std::shared_ptr<UIImagePickerController>> shownPickers();

    // A pick of a file as the user's tap on it makes it; false, and nothing
    // reaches the delegate, when the picker is not shown, its source is not
    // available, the file cannot be read, its kind is not among the media
    // types or the movie picked before is still being copied.
    bool pickFile(const std::string& path);
    bool isCopyingMovie() const { return movieCopy_ != nullptr; }
    // The movie copies that an earlier run left behind go; at launch.
    static void removeLeftoverCopies();
    // The camera's capture: the picture in the file, picked as a photo.
    bool capturePicture(const std::string& path);
    // A user's cancel, on the next turn while the picker is still shown.
    void cancel();
    // Pushes the grid of an album's assets, as a tap on its row does.
    void openGroup(const stores::AssetsGroupRef& group);

    void viewWillAppear(bool animated) override;
    // A picker on its way out copies no more: its pick could reach no one.
    void viewWillDisappear(bool animated) override;
    // Pickers let the screen turn unless the application has said for all of
    // them that they keep the orientation they were opened in.
    bool shouldAutorotate() override;
    static void setAutorotates(bool autorotates);

private:
    SourceType sourceType_ = SourceType::PhotoLibrary;
    std::vector<std::string> mediaTypes_{kMediaTypeImage};
    bool allowsEditing_ = false;
    std::optional<std::string> title_;
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
    bool rootBuilt_ = false;

    std::unique_ptr<PickedMovieCopy> movieCopy_;

    const char* mediaTypeOf(const std::string& path) const;
    bool pickMovie(const std::string& path);
    void postMoviePiece();
    void moviePieceCopied(PickedMovieCopy::Progress progress);
    void deliverLater(const DictRef& info);
    stores::AssetsGroup::Filter assetsFilter() const;
    // The first screen for the source: albums, the saved photos or the camera.
    void buildRoot();
    std::shared_ptr<UIBarButtonItem> cancelItem();
};

}  // namespace velora::platform::ui
