#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/CloudThumbsViewController.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/picker/UIImagePickerControllerDelegate.h"

namespace velora::app {

class MovieUploadCopy;

// The cloud video screen: every video of the user's cloud in the grid's
// video layout, fetched in one list request. A tap plays a video whose file
// is on the device, or else pushes the loading screen and starts or resumes
// its download; select mode downloads or deletes the chosen videos. The
// master list's transfer entry opens the transfer manager in a popover,
// made anew each time, while this screen shows.
//
// The upload button opens the device's movie picker in a popover; a picked
// movie is copied into Documents as <name>.mov with an 88 x 88 <name>.png
// beside it and queued as one video upload into the video catalog once the
// copy is complete. One copy runs at a time: a pick during a copy is
// refused. Names have one-second resolution, so a name whose files exist
// gets "_1", "_2"… and no copy appends to another. A failed copy leaves
// neither file and queues nothing.
//
// Make it with std::make_shared. Main thread.
class CloudMovieViewController : public CloudThumbsViewController, public UIImagePickerControllerDelegate {
public:
    static constexpr const char* kTitle = "云端视频";
    static constexpr const char* kNothingSelectedText = "请点击选择视频再进行操作";
    static constexpr int kVideoDownloadType = 1;
    static constexpr const char* kPickerScreenTitle = "视频";
    static constexpr const char* kNoLibraryTitle = "对不起";
    static constexpr const char* kNoLibraryText = "不支持视频库";
    static constexpr const char* kMovieDescription = "test Movie";

    explicit CloudMovieViewController(std::optional<std::string> nibName = std::nullopt);
    ~CloudMovieViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void helaoban() override;
    void play(int index) override;
    void toolBarBtn1Action() override;
    void toolBarBtn2Action() override;
    void startLoading() override;
    void stopLoading() override;
    void pushToProgressView() override;

    void getMovRequest();
    void setContentValue(const ArrayRef& contents, int status) override;
    void setCatalogValue(const ArrayRef& values, int type) override;

    const std::string& dlPlayURL() const { return dlPlayURL_; }

    // The movie upload.
    void imagePickerController(UIImagePickerController& picker, const DictRef& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
    void navigationControllerWillShowViewController(UINavigationController& navigationController,
                                                    UIViewController& viewController, bool animated) override;
    void closeIOStreams();
    const std::shared_ptr<UIImagePickerController>& videoPicker() const { return Videopicker_; }
    const std::string& movieUploadName() const { return movieUploadName_; }
    bool isCopying() const;

private:
    std::shared_ptr<ContentModel> playMovMod_;
    std::string dlPlayURL_;
    std::shared_ptr<UIImagePickerController> Videopicker_;
    std::string movieUploadName_;
    std::string filePath_;
    std::shared_ptr<MovieUploadCopy> copy_;

    void observeNotifications();
    void downloadVideos(const std::vector<std::shared_ptr<ContentModel>>& videos);
    void deleteSelected() override;
    void dismissPopovers();
    void queueMovieUpload(const std::string& name, const std::string& path);
};

}  // namespace velora::app
