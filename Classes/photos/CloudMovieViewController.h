#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/CloudThumbsViewController.h"

namespace velora::app {

// The cloud video screen: every video of the user's cloud in the grid's
// video layout, fetched in one list request. A tap plays a video whose file
// is on the device, or else pushes the loading screen and starts or resumes
// its download; select mode downloads or deletes the chosen videos. The
// master list's transfer entry opens the transfer manager in a popover,
// made anew each time, while this screen shows.
//
// The upload button's video picker is the upload's own screen; until it is
// given, the button does nothing. Make it with std::make_shared. Main thread.
class CloudMovieViewController : public CloudThumbsViewController {
public:
    static constexpr const char* kTitle = "云端视频";
    static constexpr const char* kNothingSelectedText = "请点击选择视频再进行操作";
    static constexpr int kVideoDownloadType = 1;

    explicit CloudMovieViewController(std::optional<std::string> nibName = std::nullopt);
    ~CloudMovieViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void helaoban() override {}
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

private:
    std::shared_ptr<ContentModel> playMovMod_;
    std::string dlPlayURL_;

    void observeNotifications();
    void downloadVideos(const std::vector<std::shared_ptr<ContentModel>>& videos);
    void deleteSelected() override;
    void dismissPopovers();
};

}  // namespace velora::app
