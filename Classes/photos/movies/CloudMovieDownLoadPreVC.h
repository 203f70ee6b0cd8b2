#pragma once

#include <memory>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiWebImageManagerDelegate.h"
#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UIProgressView.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

class CiWebImageManager;

// The screen pushed while a cloud video downloads: its thumbnail, its
// shortened name and a bar fed by the download queue's progress for that
// video. When the download of the video's file ends it plays the file (the
// player presented without animation) and, when playback ends, it pops
// itself. It never starts, pauses or cancels a download: whoever pushes it
// starts or resumes the download of cloudVideoFilePath right after.
// Progress reaches the bar on the main thread. Make it with
// std::make_shared and set movieFileModel before its view loads. Main thread.
class CloudMovieDownLoadPreVC : public UIViewController, public CiWebImageManagerDelegate {
public:
    static constexpr const char* kLoadingTitle = "视频加载中";
    static constexpr const char* kOfflineTitle = "视频无法加载(离线)";
    static constexpr const char* kBackTitle = "  返回";
    static constexpr CGPoint kThumbCenter{394, 250};
    static constexpr CGPoint kNameCenter{394, 320};
    static constexpr CGPoint kProgressCenter{394, 350};
    static constexpr CGRect kToolbarFrame{{0, 76}, {818, 48}};

    // Over the shared loader unless one is given.
    explicit CloudMovieDownLoadPreVC(CiWebImageManager* manager = nullptr);
    ~CloudMovieDownLoadPreVC() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    void clickBack();
    void creatToolbar();
    void notificationDownloadProgress(const std::string& contentID, float progressed);
    void notificationDownLoadTaskSingleFinish(const std::string& savedPath);
    void notificationReachabilityChanged();
    void notificationMoviePlayFinish();
    void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) override;

    const std::shared_ptr<ContentModel>& movieFileModel() const { return movieFileModel_; }
    void setMovieFileModel(std::shared_ptr<ContentModel> model) { movieFileModel_ = std::move(model); }
    const std::shared_ptr<UIImageView>& movieThumbImageView() const { return movieThumbImageView_; }
    const std::shared_ptr<UILabel>& movieNameLbl() const { return movieNameLbl_; }
    const std::shared_ptr<UIProgressView>& movieDownLoadProgressView() const { return movieDownLoadProgressView_; }
    const std::shared_ptr<UIToolbar>& navToolbar() const { return navToolbar_; }

private:
    std::shared_ptr<UIImageView> movieThumbImageView_;
    std::shared_ptr<UILabel> movieNameLbl_;
    std::shared_ptr<UIProgressView> movieDownLoadProgressView_;
    std::shared_ptr<UIToolbar> navToolbar_;
    std::shared_ptr<ContentModel> movieFileModel_;
    CiWebImageManager* imageManager_;

    CiWebImageManager& imageManager() const;
    std::string contentID() const;
    void showThumbnail();
    void observeAll();
    void observePlaybackEnd();
    void stopObserving();
    void removeToolbar();
};

}  // namespace velora::app
