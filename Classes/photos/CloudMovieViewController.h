#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/photos/CiWebImageDataSource.h"
#include "Classes/photos/PbThumbsViewController.h"
#include "Classes/session/content/CatalogDelegate.h"
#include "Classes/session/content/CatalogRequest.h"
#include "Classes/session/content/ContentDelegate.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/session/content/ContentRequest.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIAlertViewDelegate.h"
#include "platform/ui/UIPopoverController.h"

namespace velora::app {

// The cloud video screen: every video of the user's cloud in the grid's
// video layout, fetched in one list request. A tap plays a video whose file
// is on the device, or else pushes the loading screen and starts or resumes
// its download; select mode downloads or deletes the chosen videos. The
// master list's transfer entry opens the transfer manager in a popover
// while this screen shows. Between a list request and its end the first
// window takes no touches; a request the adapter ends itself (busy, expired
// sign-in) gives them back too.
//
// The upload button's video picker is the upload's own screen; until it is
// given, the button does nothing. Make it with std::make_shared. Main thread.
class CloudMovieViewController : public PbThumbsViewController,
                                 public SubstitutableDetailViewController,
                                 public ContentDelegate,
                                 public CatalogDelegate,
                                 public UIAlertViewDelegate,
                                 public UIPopoverControllerDelegate {
public:
    static constexpr const char* kTitle = "云端视频";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kHintTitle = "提示";
    static constexpr const char* kListFailedText = "网络错误,获取失败!";
    static constexpr const char* kNothingSelectedText = "请点击选择视频再进行操作";
    static constexpr const char* kConfirmDeleteText = "请确定删除操作！";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kTransferTitle = "传输管理";
    static constexpr int kDeleteAlertTag = 902;
    static constexpr int kVideoDownloadType = 1;
    static constexpr CGRect kDefaultViewFrame{{0, 80}, {816, 623}};
    static constexpr CGRect kDefaultUploadFrame{{363, 376}, {144, 55}};
    static constexpr CGRect kTransferAnchor{{0, 578}, {1, 1}};
    static constexpr CGSize kTransferSize{320, 480};

    explicit CloudMovieViewController(std::optional<std::string> nibName = std::nullopt);
    ~CloudMovieViewController() override;

    void setLocation(bool location) { isLocation_ = location; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void helaoban() override {}
    void play(int index) override;
    void toolBarBtn1Action() override;
    void toolBarBtn2Action() override;
    void startLoading() override;
    void stopLoading() override;
    void pushToProgressView() override;
    void willLoadThumbs() override;
    void didLoadThumbs() override;

    void getMovRequest();
    void setContentValue(const ArrayRef& contents, int status) override;
    void contentRequestEndedWithoutValue(int status) override;
    void setCatalogValue(const ArrayRef& values, int type) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

    const std::shared_ptr<UIImageView>& defaultView() const { return defaultView_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    const ArrayRef& downloadArr() const { return downloadArr_; }
    const std::string& dlPlayURL() const { return dlPlayURL_; }
    bool isScrolling() const { return isScrolling_; }
    const std::shared_ptr<UIPopoverController>& upDownloadPopover() const { return upDownloadPopover_; }

private:
    std::shared_ptr<UIImageView> defaultView_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::shared_ptr<CatalogRequest> catalogRequest_;
    std::shared_ptr<ContentRequest> contentReqst_;
    ArrayRef downloadArr_;
    std::shared_ptr<ContentModel> playMovMod_;
    std::string dlPlayURL_;
    bool isScrolling_ = false;
    std::shared_ptr<CiWebImageDataSource> images_;
    std::shared_ptr<UIActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<UIPopoverController> upDownloadPopover_;
    bool isLocation_ = false;

    std::weak_ptr<CloudMovieViewController> weakSelf();
    void observeNotifications();
    void loadProgressHUD();
    void setProgressHUDHide();
    void hideHUDKeepingEditOff();
    void setFirstWindowTakesTouches(bool takes);
    void showNoNetwork();
    void showAlert(const char* message);
    void downloadVideos(const std::vector<std::shared_ptr<ContentModel>>& videos);
    void deleteSelected();
    void dismissPopovers();
    std::vector<std::shared_ptr<ContentModel>> selectedVideos() const;
};

}  // namespace velora::app
