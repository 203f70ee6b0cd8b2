#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/graphics/Image.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/picker/UIImagePickerControllerDelegate.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UIPopoverController.h"

namespace velora::app {

class MovieUploadCopy;

// The uploads the master list starts from its upload-choice popover (row 8):
// a photo from the camera, stored as three copies in the user's sync folders
// and queued as a special task, so the backup skips it once it is in the
// album; photos from the album picker, which uploads them itself; a movie
// from the library, copied into Documents on the run loop with an 88 x 88
// thumbnail and queued as a video. When the queue has accepted an upload,
// the popovers go and the transfer row is pressed.
//
// The master list owns it and hands it what it needs of the master list
// (Hooks). Make it with make(). Main thread, but for the photo's files,
// which are written on a worker.
class MasterListUploads : public UIImagePickerControllerDelegate,
                          public std::enable_shared_from_this<MasterListUploads> {
public:
    static constexpr const char* kNoCameraTitle = "提示";
    static constexpr const char* kNoCameraMessage = "没有拍照功能!";
    static constexpr const char* kNoLibraryTitle = "对不起";
    static constexpr const char* kNoLibraryMessage = "不支持视频库";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kRetakeTitle = "重拍";
    static constexpr const char* kUseTitle = "上传";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kBottomBarImage = "BottomBar.png";
    static constexpr CGRect kBottomBarFrame{{0, 427}, {320, 53}};
    static constexpr const char* kPickerTitle = "本地照片";
    static constexpr CGSize kPickerPopoverSize{300, 400};
    static constexpr CGRect kPickerPopoverAnchor{{7, 445}, {200, 76}};
    static constexpr const char* kPhotoDescription = "来自我的Velora";
    static constexpr const char* kMovieDescription = "test Movie";
    static constexpr double kMainCopyQuality = 0.788;
    static constexpr int kCellThumbnailWidth = 160;

    struct Hooks {
        // The master list: titled while a picker shows; its navigation
        // controller's view anchors the pickers' popovers.
        std::weak_ptr<UIViewController> masterList;
        // Presents the camera modally (the split view).
        std::weak_ptr<UIViewController> modalPresenter;
        // Dismisses the upload-choice popover, animated.
        std::function<void()> dismissUploadChoicePopover;
        // Opens the transfer manager.
        std::function<void()> rootPushToProgressView;
        // Presses the transfer row's buttons, as a touch on row 10 does.
        std::function<void()> pressTransferRow;
    };

    static std::shared_ptr<MasterListUploads> make(Hooks hooks);
    ~MasterListUploads() override;

    // The four choices of the upload-choice popover, from the master list's
    // view load until its unload.
    void observeUploadChoices();
    void stopObservingUploadChoices();
    // At the master list's view load.
    void creatPicFile();
    void addPhotoView();

    void takePhotoUpload();
    void uploadExistPhoto();
    void uploadExistVideo();
    void takePhotoUploadCancel();
    void dismissPopoverAndShowUpDownloader();

    void imagePickerController(UIImagePickerController& picker, const DictRef& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
    void navigationControllerWillShowViewController(UINavigationController& navigationController,
                                                    UIViewController& viewController, bool animated) override;
    // The camera's bar: its buttons retitled, its shutter bar's image ours.
    void addSomeElements(UIViewController& viewController);
    static std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& view, const std::string& className);
    void closeIOStreams();

    const std::shared_ptr<UIImagePickerController>& currentPickerController() const { return currentPickerController_; }
    const std::shared_ptr<UIImagePickerController>& videoPicker() const { return Videopicker_; }
    const std::shared_ptr<UIPopoverController>& popover() const { return popover_; }
    const std::shared_ptr<UIPopoverController>& albumPopover() const { return albumPopover_; }
    const std::shared_ptr<UIImageView>& bottomBarImageView() const { return bottomBarImageView_; }
    // The movie copy being written, or the last one.
    const std::string& moviePath() const { return filePath_; }
    bool isCopying() const;
    // Whether a camera photo's files are still being written.
    bool isSavingPhoto() const { return !tempPictures_.empty(); }

    explicit MasterListUploads(Hooks hooks);

private:
    Hooks hooks_;
    std::shared_ptr<UIImagePickerController> currentPickerController_;
    std::shared_ptr<UIImagePickerController> Videopicker_;
    std::shared_ptr<UIPopoverController> popover_;
    std::shared_ptr<UIPopoverController> albumPopover_;
    std::vector<Image> tempPictures_;
    std::shared_ptr<UIImageView> bottomBarImageView_;
    std::string filePath_;
    std::shared_ptr<MovieUploadCopy> copy_;

    void observe(const std::string& name, void (MasterListUploads::*action)());
    void observeUploadAccepted();
    void hideTouchView() {}
    void uploadFinished() {}
    void presentPickerPopover(const std::shared_ptr<UIPopoverController>& popover);
    void showPhotoPreview(UIImagePickerController& picker, const DictRef& info);
    void takeCameraPhoto(const DictRef& info);
    void savePhotos(std::size_t index);
    void queuePhotoUpload(const std::string& name, const Image& image);
    void copyMovie(const DictRef& info);
    void queueMovieUpload(const std::string& name);
};

}  // namespace velora::app
